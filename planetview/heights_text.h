// The heights text of a PNG: the tEXt chunk kHeightsKeyword that a heights
// picture carries, read back strictly, and found in a PNG's chunks as their
// bytes pass to the decoder, holding none but that one small chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "planetview/wide_pictures.h"

// What the text states: grey level g stands for the height min + g / step;
// min and max are the grid's range, 0 counted in (min <= 0 <= max), and
// base its base level.
struct HeightsText {
  int min = 0;
  int max = 0;
  int base = 0;
  int step = 1;
};

// Reads "min=MIN max=MAX base=BASE step=STEP" exactly: single blanks, whole
// numbers without a plus sign or a leading zero, min, max and base 16-bit
// heights with min <= 0 <= max, and step 1 or more. False for anything else.
bool parse_heights_text(std::string_view text, HeightsText* heights);

// The grey level the text gives max: (max - min) * step.
uint32_t highest_heights_level(const HeightsText& heights);

// Whether a picture of bit_depth bits and PNG colour type colour_type can
// hold the text's levels: a grey picture (with or without alpha) of 8 or 16
// bits whose highest level reaches the text's highest.
bool heights_fit_picture(const HeightsText& heights, int bit_depth, int colour_type);

// A tEXt chunk of more data than this is passed over unread.
constexpr size_t kLargestHeightsChunk = 128;

// Follows a PNG's chunks as their bytes pass, after the signature: every
// tEXt chunk before the image data of at most kLargestHeightsChunk bytes is
// held while it passes and checked against its CRC; every other chunk's
// bytes are only counted. Plain data, so that a decoder may leave it by a
// long jump.
class HeightsChunkWatch {
 public:
  void see(const uint8_t* bytes, size_t length);

  // Once the image data has begun: the text of the one tEXt chunk
  // kHeightsKeyword seen whole with a good CRC, if there was exactly one
  // such chunk. False when there was none, or more than one, or when the
  // image data has not begun.
  bool text(std::string_view* text) const;

 private:
  void start_chunk();
  void end_chunk();

  uint8_t header_[8] = {};
  size_t header_bytes_ = 0;
  uint64_t data_left_ = 0;  // of the open chunk's data
  size_t crc_bytes_ = 0;    // of the open chunk's CRC seen so far
  uint32_t crc_read_ = 0;   // those bytes, most significant first
  bool holding_ = false;    // the open chunk is held
  uint8_t held_[kLargestHeightsChunk] = {};
  size_t held_bytes_ = 0;
  bool image_data_ = false;
  int found_ = 0;  // good chunks kHeightsKeyword seen
  uint8_t text_[kLargestHeightsChunk] = {};
  size_t text_bytes_ = 0;
};
