// Turning the samples of a decoded picture into a planet map, whatever
// decoded it (planetview import's PNG and JPEG readers, the web page's
// browser): rows of samples in, area-averaged heights, height classes, the
// map out. The picture is a height map, equirectangular (north at the top,
// longitude 0 at the left edge, the right edge next to the left).
//
//   heights   a grey picture by its grey level; a colour one by the luma of
//             Rec. 709 on its samples, 2126 R + 7152 G + 722 B (a grey level
//             g counts as 10000 g, so grey and colour agree exactly); alpha
//             is ignored; 8-bit and 16-bit samples count as they are
//   cells     every pixel counts toward each cell it covers with the area it
//             shares with it; the sums are whole numbers and the classes come
//             from them without rounding, so levels that are whole classes
//             come back exactly
//   classes   the lowest cell 1, the highest 80, linearly between and
//             truncated; a picture of one level, at any depth, is all class
//             1 as a flat fault-line planet is. A range of levels the
//             picture states (a heights picture's) takes the place of the
//             lowest and highest cell when every cell lies within it. With a
//             sea level, cells below it take the sea's classes 1..34 from the
//             lowest up, cells at or above it the land's 35..80 up to the
//             highest
//   cost      a pixel costs a multiply-add into its column's share of the
//             map row it lies in (two at a row's boundary); each map row's
//             shares go to its cells once, through a table of each column's
//             first cell and split, made once for the picture
//   memory    the cells' sums, and a share and a table entry for each column
//             (at most about 1 MB for the widest picture), never the picture
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/map_file.h"

// The largest picture taken: 65536 pixels wide and 2^28 pixels in all (a
// 23170 x 11585 picture; 21600 x 10800 fits).
constexpr uint32_t kMaxImportWidth = 65536;
constexpr uint64_t kMaxImportPixels = uint64_t{1} << 28;

struct ImportOptions {
  bool stretch = false;  // take a picture that is not twice as wide as high
  int sea_level = -1;    // 0..255 (times 257 for 16-bit samples), or -1 for none
};

enum class ImportResult {
  kDone,
  kCannotRead,   // cannot open or read the file
  kNotPicture,   // not a picture of a format import reads
  kDamaged,      // the decoder found a fault
  kOutOfMemory,  // memory ran out while decoding
  kTooSmall,     // fewer than 2 x 1 pixels
  kTooLarge,     // beyond kMaxImportWidth or kMaxImportPixels
  kNotTwoToOne,  // width is not twice the height, and no stretch
};

// Whether a picture of width x height is taken: kDone, or kTooSmall,
// kTooLarge or kNotTwoToOne with reason holding what the message says after
// the picture's name ("300 x 200 pixels, not twice as wide as high ...").
ImportResult check_picture_size(uint32_t width, uint32_t height, bool stretch, std::string* reason);

// How the samples of a row lie: channels samples a pixel (1 grey, 2 grey and
// alpha, 3 RGB, 4 RGB and alpha), each of sample_bytes bytes (1, or 2 most
// significant first).
struct SampleLayout {
  uint32_t width = 0;
  uint32_t height = 0;
  int channels = 1;
  int sample_bytes = 1;
};

// The range of levels a picture states for its heights, lowest and highest,
// in its samples' levels: those of the grid's lowest and highest height,
// which take class 1 and class 80 whether or not a cell lies there.
struct StatedLevels {
  uint32_t lowest = 0;
  uint32_t highest = 0;
};

// The cells' sums of one picture, gathered row by row. Rows come top to
// bottom within a pass; a picture read in passes (interlaced) ends each pass
// before the next starts from the top. The layout's size must have passed
// check_picture_size.
class HeightSums {
 public:
  explicit HeightSums(const SampleLayout& layout);

  // Adds count pixels of picture row y at columns first, first + step, ...
  void add_row(const uint8_t* samples, uint32_t count, uint32_t first, uint32_t step, uint32_t y);
  void end_pass();

  // Ends the last pass and fills map with the classes of the sums, between
  // the lowest and the highest cell, or between the levels stated when they
  // are given and every cell lies within them (a heights picture's text).
  // Returns whether the stated levels were used.
  bool classify(int sea_level, uint8_t map[kMapSize], const StatedLevels* stated = nullptr);

  // The memory held for the picture.
  size_t bytes() const;

 private:
  void add_to_shares(const uint8_t* samples, uint32_t count, uint32_t first, uint32_t step, uint64_t units);
  void flush_shares();

  SampleLayout layout_;
  std::unique_ptr<uint64_t[]> sums_;  // kMapSize cells, row by row
  std::vector<uint64_t> shares_;      // each column's share of the open map row
  std::vector<uint32_t> columns_;     // each column's first cell << 16 | its units in it
  int open_row_ = -1;                 // the map row the shares belong to, or -1
};

// A whole picture in memory, its rows one after the other: kDone with map
// filled, or the refusal of check_picture_size with its reason (map then
// untouched).
ImportResult import_samples(const uint8_t* samples, const SampleLayout& layout, const ImportOptions& options,
                            uint8_t map[kMapSize], std::string* reason);
