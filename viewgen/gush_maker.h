// The view compiler as a library call: the gush of a view made in memory,
// without a console line or a file, for programs and tests that show or
// check views as they are chosen. The bytes are those viewgen writes for the
// same view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewgen/sampling.h"
#include "viewgen/view.h"

// Samples view into table and compiles its gush into gush, sized to the
// gush's length. Returns false with error filled when the gush outgrows its
// buffer (no admitted view does); gush then holds what was emitted.
// Requires: view as settle_view_parameters leaves it.
bool make_gush(const ViewParameters& view, PixelTable* table, std::vector<uint8_t>* gush, std::string* error);

// The same for a caller that keeps no pixel table.
bool make_gush(const ViewParameters& view, std::vector<uint8_t>* gush, std::string* error);
