/*
 * Raises whole columns of the grid from row 0 down to a depth taken from one riff, first around
 * the crest and then, half the grid away, around the trough with the depths turned over.
 */
#include "testing/cell_strike.h"

#include "mapgen/riffs.h"

namespace {

constexpr int kColumnMask = kGridColumns - 1;
constexpr int kHalfColumns = kGridColumns / 2;
constexpr int kFarDepthBase = kGridRows - 1;

void raise_column(HeightGrid& grid, int column, int depth, int16_t s) {
  // Wraps round the grid: with m = 0 and k = 0, column -1 becomes the last one.
  int c = column & kColumnMask;
  for (int r = depth - 1; r >= 0; --r)
    grid[r][c] = static_cast<int16_t>(grid[r][c] + s);
}

}  // namespace

void strike_cell_by_cell(HeightGrid& grid, int u, int16_t s, int16_t m) {
  const uint8_t* riff = riff_table[u];
  for (int k = 0; k < kRiffLength; ++k) {
    raise_column(grid, m + k, riff[k], s);
    raise_column(grid, m - 1 - k, riff[k], s);
  }
  for (int k = 0; k < kRiffLength; ++k) {
    raise_column(grid, m + kHalfColumns + k, kFarDepthBase - riff[k], s);
    raise_column(grid, m + kHalfColumns - 1 - k, kFarDepthBase - riff[k], s);
  }
}
