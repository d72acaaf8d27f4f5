// A PNG made row by row in memory by the tools' own encoder, for the pictures
// that the page saves as well as planetview: the same bytes on every
// machine, without libpng. Rows are asked for one at a time and compressed
// as they come (a zlib stream of one block of the fixed codes, with matches
// found within the last 32 KB), so that only a row or two and the window are
// held besides the file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

enum class PngKind {
  kIndexed,  // 8-bit palette indices 0..80 in the project's palette, each row stored as it is
  kGrey16,   // 16-bit grey, big-endian samples, each row stored as its difference from the row above
};

struct PngLayout {
  int width = 0;
  int height = 0;
  PngKind kind = PngKind::kIndexed;
  std::vector<std::pair<std::string, std::string>> texts;  // tEXt chunks: keyword, Latin-1 text
};

// Bytes of one row: width for kIndexed, 2 * width for kGrey16.
size_t png_row_bytes(const PngLayout& layout);

// Fills row with picture row y (0 the top) in the layout's form.
using PngRowFiller = std::function<void(int y, uint8_t* row)>;

// Encodes the picture, asking for rows 0 to height - 1 in order, into png.
// Requires: width and height 1..2^31 - 1; every index below kPaletteSize.
void encode_png_rows(const PngLayout& layout, const PngRowFiller& fill, std::vector<uint8_t>* png);
