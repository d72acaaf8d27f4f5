// The GIF writer: encodes an animation of palette-index frames (0..80, see
// common/palette.h) in memory through giflib, with the NETSCAPE2.0
// application extension asking viewers to loop it forever. Frames are drawn
// one at a time by the caller's fill function and encoded at once, so that a
// long animation never has all its frames in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct GifLayout {
  int width;
  int height;
  int frame_count;
  int delay_centiseconds;  // between frames, the unit GIF counts in
};

// Fills pixels (width x height indices, row 0 at the top) with frame f.
using FillFrame = std::function<void(int frame, uint8_t* pixels)>;

// Encodes layout.frame_count frames from fill into gif. Returns false with
// error filled when giflib refuses; gif is then empty.
// Requires: width, height, frame_count >= 1; delay 0..65535; indices below
// kPaletteSize.
bool encode_gif(const GifLayout& layout, const FillFrame& fill, std::vector<uint8_t>* gif,
                std::string* error);
