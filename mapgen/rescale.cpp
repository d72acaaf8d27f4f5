#include "mapgen/rescale.h"

#include <cstring>

namespace {

constexpr float kClassSpan = kHighestClass - kLowestClass;

uint8_t class_table[kLargestTabledSpan + 1];

}  // namespace

Extremes add_base_level(HeightGrid& grid, int16_t base_level) {
  Extremes extremes;
  for (auto& row : grid) {
    for (int16_t& cell : row) {
      cell = static_cast<int16_t>(cell + base_level);
      if (extremes.min > cell)
        extremes.min = cell;
      if (extremes.max < cell)
        extremes.max = cell;
    }
  }
  return extremes;
}

uint8_t height_class(int16_t height, Extremes extremes) {
  int16_t d = static_cast<int16_t>(height - extremes.min);
  int16_t w = static_cast<int16_t>(extremes.max - extremes.min);
  // With no span at all (every final height 0) the formula divides 0 by 0.
  // A cell at min gets the lowest class for every span there is, so a flat
  // planet is taken as all lowest ground, the same class as its min.
  if (w == 0)
    return kLowestClass;
  long double v = d * static_cast<long double>(kClassSpan) / w + kLowestClass;
  return static_cast<uint8_t>(static_cast<int>(v));
}

void fill_class_table(int span, uint8_t* table) {
  constexpr int kSteps = kHighestClass - kLowestClass;
  // 79 * d / span reaches n from d = ceil(n * span / 79) on.
  int from = 0;
  for (int n = 0; n < kSteps; ++n) {
    int to = ((n + 1) * span + kSteps - 1) / kSteps;
    memset(table + from, kLowestClass + n, static_cast<size_t>(to - from));
    from = to;
  }
  table[span] = kHighestClass;
}

uint8_t class_in_range(uint64_t d, uint64_t span, uint8_t lowest, uint8_t highest) {
  if (span == 0)
    return lowest;
  return static_cast<uint8_t>(lowest + static_cast<uint64_t>(highest - lowest) * d / span);
}

void rescale_heights(const HeightGrid& grid, Extremes extremes, uint8_t map[kMapSize]) {
  const int16_t* cells = &grid[0][0];
  int span = extremes.max - extremes.min;
  if (span < 1 || span > kLargestTabledSpan) {
    for (int i = 0; i < kMapSize; ++i)
      map[i] = height_class(cells[i], extremes);
    return;
  }
  fill_class_table(span, class_table);
  // The grid's own extremes, found many cells at a time, tell whether every
  // cell lies between the given ones, as it does when they are the grid's.
  int16_t lowest = cells[0];
  int16_t highest = cells[0];
  for (int i = 0; i < kMapSize; ++i) {
    lowest = cells[i] < lowest ? cells[i] : lowest;
    highest = cells[i] > highest ? cells[i] : highest;
  }
  if (lowest >= extremes.min && highest <= extremes.max) {
    for (int i = 0; i < kMapSize; ++i)
      map[i] = class_table[cells[i] - extremes.min];
    return;
  }
  for (int i = 0; i < kMapSize; ++i) {
    // A cell below min wraps to a large difference and, like one above max,
    // takes the long way.
    unsigned d = static_cast<unsigned>(cells[i] - extremes.min);
    map[i] = d <= static_cast<unsigned>(span) ? class_table[d] : height_class(cells[i], extremes);
  }
}
