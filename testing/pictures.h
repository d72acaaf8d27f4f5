// Decoders for what planetview's writers produce, through libpng and giflib,
// so that a test reads a written PNG or GIF back as pixels and frames; and a
// JPEG encoder, through libjpeg, for the pictures the import is given.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct DecodedPng {
  bool ok = false;
  bool colour_mapped = false;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel
};
DecodedPng decode_png(const std::vector<uint8_t>& png);

// A 16-bit grey PNG's samples and its tEXt chunks, through libpng's
// row-by-row reader, without any gamma or depth conversion.
struct DecodedGrey16 {
  bool ok = false;
  int width = 0;
  int height = 0;
  std::vector<uint16_t> samples;  // row after row
  std::vector<std::pair<std::string, std::string>> texts;
};
DecodedGrey16 decode_grey16_png(const std::vector<uint8_t>& png);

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

// A JPEG of width x height pixels of components samples (1 grey, 3 RGB),
// sample(x, y, c), at the best quality, baseline or progressive.
std::vector<uint8_t> encode_jpeg(uint32_t width, uint32_t height, int components, bool progressive,
                                 const std::function<uint8_t(uint32_t x, uint32_t y, int c)>& sample);
