// Turning a picture into a planet map file: a PNG read as a height map,
// equirectangular (north at the top, longitude 0 at the left edge, the right
// edge next to the left), area-averaged onto the map's 256 x 128 cells and
// turned into height classes by the map maker's rule (mapgen/rescale.h).
//
//   heights   a grey picture by its grey level; a colour one by the luma of
//             Rec. 709 on its stored samples, 2126 R + 7152 G + 722 B (a
//             grey level g counts as 10000 g, so grey and colour agree
//             exactly); alpha is ignored; 1, 2 and 4-bit levels and palette
//             colours count as their 8-bit expansions, 16-bit ones as they are
//   cells     every pixel counts toward each cell it covers with the area it
//             shares with it; the sums are whole numbers and the classes come
//             from them without rounding, so levels that are whole classes
//             come back exactly
//   classes   the lowest cell 1, the highest 80, linearly between and
//             truncated; a picture of one level, at any depth, is all class
//             1 as a flat fault-line planet is. With a sea level, cells below
//             it take the sea's classes 1..34 from the lowest cell up, cells
//             at or above it the land's 35..80 up to the highest
//   memory    read row by row (interlaced pictures pass by pass), never the
//             whole picture: about 0.8 MB at most besides libpng's own
//             buffers, which are a few rows
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/map_file.h"

// The largest picture read: 65536 pixels wide and 2^28 pixels in all (a
// 23170 x 11585 picture; 21600 x 10800 fits).
constexpr uint32_t kMaxImportWidth = 65536;
constexpr uint64_t kMaxImportPixels = uint64_t{1} << 28;

struct ImportOptions {
  bool stretch = false;  // take a picture that is not twice as wide as high
  int sea_level = -1;    // 0..255 (times 257 for a 16-bit picture), or -1 for none
};

struct PictureFacts {
  uint32_t width = 0;
  uint32_t height = 0;
  int bit_depth = 0;      // of the samples as the file holds them
  size_t peak_bytes = 0;  // the most memory held at once, libpng's and the import's
};

enum class ImportResult {
  kDone,
  kCannotRead,   // cannot open or read the file
  kNotPng,       // no PNG signature
  kDamaged,      // libpng found a fault
  kTooSmall,     // fewer than 2 x 1 pixels
  kTooLarge,     // beyond kMaxImportWidth or kMaxImportPixels
  kNotTwoToOne,  // width is not twice the height, and no stretch
};

// Reads the PNG at path ("-" for standard input) into map. On anything but
// kDone, error holds one line naming the file ("PATH: not a PNG picture") and
// map is untouched. facts is filled as far as the header was read.
ImportResult import_picture(const char* path, const ImportOptions& options, uint8_t map[kMapSize],
                            PictureFacts* facts, std::string* error);

// import as a whole: the map of the picture written as output (kMapFileName
// when empty; "-" for standard output) through the saver, whole or not at
// all, then the console line "OUTPUT: the map of a W x H picture" (none for
// standard output). Returns false with error holding one line when the
// picture cannot be taken or the file cannot be written; nothing is then
// written.
bool import_map_file(const char* picture, const std::string& output, const ImportOptions& options,
                     std::string* error);
