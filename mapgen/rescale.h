// The last stage of the map maker: settles every cell of the height grid at
// its final height by adding the base level, finds the extremes, maps every
// height linearly onto the height classes 1..80 and writes the byte map as
// the planet map file.
//
// The file's layout is in common/map_file.h; the grid's cell (row, column)
// becomes its byte row * 256 + column.
#pragma once

#include <cstdint>
#include <string>

#include "common/map_file.h"
#include "mapgen/heights.h"

static_assert(kGridCells == kMapSize, "the map holds one byte for every cell of the grid");

// The extremes of the final heights. Both start the search at 0, so min is at
// most 0 and max at least 0.
struct Extremes {
  int16_t max = 0;
  int16_t min = 0;
};

// Adds base_level to every cell (wrapping) and returns the extremes.
Extremes add_base_level(HeightGrid& grid, int16_t base_level);

// The height class of a final height between the extremes.
uint8_t height_class(int16_t height, Extremes extremes);

// The height class of every difference d = height - min from 0 to span =
// max - min, by the whole-number rule 79 * d / span + 1 (truncated), into
// table[0..span]. For every span of 1..kLargestTabledSpan and every d it
// gives height_class's class: height_class is monotone in d, and the two
// agree on both sides of every step (the tests check every span).
constexpr int kLargestTabledSpan = 32767;
void fill_class_table(int span, uint8_t* table);

// The same whole-number rule over any range of classes and over differences
// too wide for a 16-bit height: lowest + (highest - lowest) * d / span,
// truncated, so that d = span gives highest; lowest when span is 0. The map
// maker's own classes are class_in_range(d, span, kLowestClass,
// kHighestClass), which the class table holds for its spans (the tests check
// the two against each other).
// Requires: d <= span <= kLargestRangedSpan, lowest <= highest <= 80.
constexpr uint64_t kLargestRangedSpan = UINT64_MAX / (kHighestClass - kLowestClass);
uint8_t class_in_range(uint64_t d, uint64_t span, uint8_t lowest, uint8_t highest);

// Fills map with the height class of every cell, from the class table when
// the span fits it.
void rescale_heights(const HeightGrid& grid, Extremes extremes, uint8_t map[kMapSize]);
