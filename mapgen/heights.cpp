#include "mapgen/heights.h"

#include <cstring>

#include "mapgen/riffs.h"

namespace {

constexpr int kColumnMask = kGridColumns - 1;
constexpr int kHalfColumns = kGridColumns / 2;
// The far half reaches one row less far south than the circle runs: its
// depth is this less the riff entry, not 128 less.
constexpr int kFarDepthBase = kGridRows - 1;

HeightGrid grid;

// tally[u][m]: the wrapped sum of the magnitudes struck with profile index u
// and crest column m since the last settling.
uint16_t tally[kProfileCount][kGridColumns];
bool profile_struck[kProfileCount];

// ends[d][c]: the wrapped sum of the magnitudes whose raised run in column c
// covers rows 0..d-1. Only used while settling.
uint16_t ends[kGridRows + 1][kGridColumns];

// One profile's tally laid out twice, so that a crest shifted by any offset
// reads 256 consecutive entries.
uint16_t doubled_tally[2 * kGridColumns];

// The number of rows, from row 0 southward, that a strike of profile index u
// raises offset columns east of its crest column.
int strike_depth(int u, int offset) {
  int k = offset & kColumnMask;
  const uint8_t* riff = riff_table[u];
  // East of the crest: near half for k < 64, then the far half's columns
  // m + 127 - k' counted back from the trough; west of it the mirror image.
  if (k < kRiffLength)
    return riff[k];
  if (k < kHalfColumns)
    return kFarDepthBase - riff[kHalfColumns - 1 - k];
  if (k < kHalfColumns + kRiffLength)
    return kFarDepthBase - riff[k - kHalfColumns];
  return riff[kGridColumns - 1 - k];
}

void spread_profile(int u) {
  memcpy(doubled_tally, tally[u], sizeof tally[u]);
  memcpy(doubled_tally + kGridColumns, tally[u], sizeof tally[u]);
  for (int offset = 0; offset < kGridColumns; ++offset) {
    // Column c lies offset columns east of crest column c - offset.
    // Indexing the arrays themselves, not pointers into them, lets the
    // compiler see that they do not overlap and add many columns at a time.
    int depth = strike_depth(u, offset);
    int start = kGridColumns - offset;
    for (int c = 0; c < kGridColumns; ++c)
      ends[depth][c] = static_cast<uint16_t>(ends[depth][c] + doubled_tally[start + c]);
  }
}

}  // namespace

void strike_fault(int16_t u, int16_t s, int16_t m) {
  if (u < 0 || u >= kProfileCount)
    return;
  uint16_t& entry = tally[u][static_cast<uint16_t>(m) & kColumnMask];
  entry = static_cast<uint16_t>(entry + static_cast<uint16_t>(s));
  profile_struck[u] = true;
}

HeightGrid& settled_heights() {
  bool any = false;
  for (int u = 0; u < kProfileCount; ++u) {
    if (!profile_struck[u])
      continue;
    if (!any)
      memset(ends, 0, sizeof ends);
    any = true;
    spread_profile(u);
    memset(tally[u], 0, sizeof tally[u]);
    profile_struck[u] = false;
  }
  if (!any)
    return grid;

  // A run ending at depth d raises rows 0..d-1, so a row's rise is the sum
  // of the runs ending below it: sum each column from the bottom.
  uint16_t rise[kGridColumns] = {};
  for (int r = kGridRows - 1; r >= 0; --r) {
    for (int c = 0; c < kGridColumns; ++c) {
      rise[c] = static_cast<uint16_t>(rise[c] + ends[r + 1][c]);
      grid[r][c] = static_cast<int16_t>(grid[r][c] + rise[c]);
    }
  }
  return grid;
}

void clear_heights() {
  memset(grid, 0, sizeof grid);
  memset(tally, 0, sizeof tally);
  memset(profile_struck, 0, sizeof profile_struck);
}
