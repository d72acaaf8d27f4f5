// Helpers the planetview tests share: decoders for what the writers produce
// (through libpng and giflib), and gushes compiled from sampled or
// constructed pixel tables. Scratch folders and whole-file reads and writes
// come from the shared test support.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gush/reader.h"
#include "planetview/input_files.h"
#include "tests/support/scratch.h"
#include "viewgen/sampling.h"

bool file_exists(const std::string& path);

struct DecodedPng {
  bool ok = false;
  bool colour_mapped = false;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel
};
DecodedPng decode_png(const std::vector<uint8_t>& png);

struct DecodedGif {
  bool ok = false;
  int width = 0;
  int height = 0;
  bool loops_forever = false;                 // a NETSCAPE2.0 block with repeat count 0
  std::vector<std::vector<uint8_t>> frames;   // indices, as the file holds them
  std::vector<int> delays;                    // centiseconds, one a frame
  std::vector<int> disposals;                 // the disposal mode of each frame, -1 without one
  std::vector<int> transparent;               // the transparent index of each frame, -1 for none
  std::vector<bool> whole_canvas;             // whether each frame covers the canvas from 0,0
  std::vector<std::vector<uint8_t>> colours;  // the global table, 3 bytes each
};
DecodedGif decode_gif(const std::vector<uint8_t>& gif);

// A map whose every byte is a height class, mixed enough that a wrong cell
// shows: class 1 + (a hash of the index) % 80.
std::vector<uint8_t> make_test_map();

// The gush of a view (empty if it outgrows its buffer), with its pixel table
// when table is not null; and the gush compiled from a constructed table.
std::vector<uint8_t> view_gush(int radius, int phi, int theta, PixelTable* table = nullptr);
std::vector<uint8_t> compile_table(int radius, const PixelTable& table);
Gush decode(const std::vector<uint8_t>& file);
