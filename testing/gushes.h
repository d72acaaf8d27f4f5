// Maps and gushes for the tests of the modules that read them: a map whose
// every cell shows, the gush of a view (with its pixel table) and the gush of
// a constructed table, and a gush decoded by the reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gush/reader.h"
#include "viewgen/sampling.h"

// A map whose every byte is a height class, mixed enough that a wrong cell
// shows: class 1 + (a hash of the index) % 80.
std::vector<uint8_t> make_test_map();

// The gush of a view (empty if it outgrows its buffer), with its pixel table
// when table is not null; and the gush compiled from a constructed table.
std::vector<uint8_t> view_gush(int radius, int phi, int theta, PixelTable* table = nullptr);
std::vector<uint8_t> compile_table(int radius, const PixelTable& table);
Gush decode(const std::vector<uint8_t>& file);
