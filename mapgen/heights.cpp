#include "mapgen/heights.h"

#include <cstring>
#include <vector>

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

// prefix[u * kPrefixLength + i]: the wrapped sum of tally[u][j mod 256]
// over j < i, the tally laid out twice. Only used while settling.
constexpr int kPrefixLength = 2 * kGridColumns + 1;
uint16_t prefix[kProfileCount * kPrefixLength];

// What settling adds to each row r: row_constant[r], plus the 256 prefix
// sums from each window offset in terms[first[2r]..first[2r + 1]), less
// those from each in terms[first[2r + 1]..first[2r + 2]).
constexpr int kTermKeys = 2 * kGridRows;
uint16_t row_constant[kGridRows];
uint32_t first[kTermKeys + 1];
std::vector<uint16_t> terms;

// depth[u][k]: the rows a strike of profile index u raises k columns east of
// its crest. Only used while settling.
uint8_t depth[kProfileCount][kGridColumns];

// The offsets b at which the depth of profile index u differs from the depth
// at b - 1, found by the first pass for the second.
struct DepthStep {
  uint8_t offset;
  uint8_t before;  // the depth at b - 1
  uint8_t now;     // the depth at b
};
DepthStep steps[kProfileCount][kGridColumns];
int step_count[kProfileCount];

bool plain_settling = false;

// Lays out the depths of profile index u: east of the crest the near half
// for k < 64, then the far half's columns m + 127 - k' counted back from the
// trough; west of it the mirror image.
void lay_out_depths(int u) {
  const uint8_t* riff = riff_table[u];
  uint8_t* row = depth[u];
  for (int k = 0; k < kRiffLength; ++k) {
    row[k] = riff[k];
    row[kHalfColumns - 1 - k] = static_cast<uint8_t>(kFarDepthBase - riff[k]);
    row[kHalfColumns + k] = static_cast<uint8_t>(kFarDepthBase - riff[k]);
    row[kGridColumns - 1 - k] = riff[k];
  }
}

// Row r of column c gains the tally of every crest m whose strike raises
// offset k = c - m to a depth beyond r. Let I(k) say whether it does. Going
// round the offsets, I(k) = I(255) + the sum over b <= k of I(b) - I(b - 1),
// and the sum of tally[m] over the crests m = c - k for k = b..255 is
// prefix[c - b + 257] - prefix[c + 1]. The prefix[c + 1] terms cancel, since
// I changes as often up as down, so the row gains I(255) times the whole
// tally, plus prefix[c - b + 257] at each offset b where I turns on and less
// it where I turns off. Every step wraps at 16 bits and the identity holds
// modulo 2^16, so the grid is exactly that of adding cell by cell.
//
// The first pass takes the running sums and the constants, and counts each
// row's terms; counts_from[key] gains one where a run of keys begins and
// loses one past its end.
void count_terms(int u, int32_t counts_from[kTermKeys + 2]) {
  uint16_t* sums = prefix + u * kPrefixLength;
  sums[0] = 0;
  for (int i = 0; i < kGridColumns; ++i)
    sums[i + 1] = static_cast<uint16_t>(sums[i] + tally[u][i]);
  uint16_t whole = sums[kGridColumns];
  for (int i = kGridColumns + 1; i < kPrefixLength; ++i)
    sums[i] = static_cast<uint16_t>(sums[i - kGridColumns] + whole);

  lay_out_depths(u);
  const uint8_t* rows = depth[u];
  for (int r = 0; r < rows[kColumnMask]; ++r)
    row_constant[r] = static_cast<uint16_t>(row_constant[r] + whole);
  int before = rows[kColumnMask];
  int count = 0;
  for (int b = 0; b < kGridColumns; ++b) {
    int now = rows[b];
    if (now != before) {
      steps[u][count++] = {static_cast<uint8_t>(b), static_cast<uint8_t>(before), static_cast<uint8_t>(now)};
    }
    // Keys 2r for the terms added, 2r + 1 for those taken off: both runs
    // step by two.
    if (now > before) {
      ++counts_from[2 * before];
      --counts_from[2 * now];
    } else if (now < before) {
      ++counts_from[2 * now + 1];
      --counts_from[2 * before + 1];
    }
    before = now;
  }
  step_count[u] = count;
}

// The second pass files each term under its key; next[key] is where the
// next one goes.
void file_terms(int u, uint32_t next[kTermKeys]) {
  int start = u * kPrefixLength + kGridColumns + 1;
  for (int i = 0; i < step_count[u]; ++i) {
    const DepthStep& step = steps[u][i];
    uint16_t window = static_cast<uint16_t>(start - step.offset);
    for (int r = step.before; r < step.now; ++r)
      terms[next[2 * r]++] = window;
    for (int r = step.now; r < step.before; ++r)
      terms[next[2 * r + 1]++] = window;
  }
}

void add_terms_plain(int r, int16_t* row) {
  for (int c = 0; c < kGridColumns; ++c) {
    uint16_t sum = row_constant[r];
    for (uint32_t t = first[2 * r]; t < first[2 * r + 1]; ++t)
      sum = static_cast<uint16_t>(sum + prefix[terms[t] + c]);
    for (uint32_t t = first[2 * r + 1]; t < first[2 * r + 2]; ++t)
      sum = static_cast<uint16_t>(sum - prefix[terms[t] + c]);
    row[c] = static_cast<int16_t>(row[c] + sum);
  }
}

// Eight 16-bit lanes; the compiler maps them onto the machine's vector
// registers, or onto plain words where it has none. Lanes wrap as uint16_t
// does, so the sums are the plain path's on every machine.
typedef uint16_t Lanes __attribute__((vector_size(16)));
constexpr int kLanes = sizeof(Lanes) / sizeof(uint16_t);
// A block of columns summed in registers across all of a row's terms.
constexpr int kBlockLanes = 8;
constexpr int kBlockColumns = kLanes * kBlockLanes;

Lanes load_lanes(const void* from) {
  Lanes lanes;
  memcpy(&lanes, from, sizeof lanes);
  return lanes;
}

void add_terms_in_lanes(int r, int16_t* row) {
  const uint16_t* plus_end = terms.data() + first[2 * r + 1];
  const uint16_t* minus_end = terms.data() + first[2 * r + 2];
  for (int block = 0; block < kGridColumns; block += kBlockColumns) {
    const uint16_t* sums = prefix + block;
    Lanes sum[kBlockLanes];
#pragma GCC unroll 8
    for (int j = 0; j < kBlockLanes; ++j)
      sum[j] = Lanes{} + row_constant[r];
    const uint16_t* term = terms.data() + first[2 * r];
    for (; term < plus_end; ++term) {
#pragma GCC unroll 8
      for (int j = 0; j < kBlockLanes; ++j)
        sum[j] += load_lanes(sums + *term + j * kLanes);
    }
    for (; term < minus_end; ++term) {
#pragma GCC unroll 8
      for (int j = 0; j < kBlockLanes; ++j)
        sum[j] -= load_lanes(sums + *term + j * kLanes);
    }
#pragma GCC unroll 8
    for (int j = 0; j < kBlockLanes; ++j) {
      int16_t* cells = row + block + j * kLanes;
      Lanes raised = load_lanes(cells) + sum[j];
      memcpy(cells, &raised, sizeof raised);
    }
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
  bool struck[kProfileCount];
  memcpy(struck, profile_struck, sizeof struck);
  bool any = false;
  // Two apart: a run of even keys and a run of odd keys each step by two.
  int32_t counts_from[kTermKeys + 2] = {};
  for (int u = 0; u < kProfileCount; ++u) {
    if (!struck[u])
      continue;
    if (!any)
      memset(row_constant, 0, sizeof row_constant);
    any = true;
    count_terms(u, counts_from);
    memset(tally[u], 0, sizeof tally[u]);
    profile_struck[u] = false;
  }
  if (!any)
    return grid;

  // running[key + 2]: the number of terms under key.
  int32_t running[kTermKeys + 2] = {};
  first[0] = 0;
  for (int key = 0; key < kTermKeys; ++key) {
    running[key + 2] = running[key] + counts_from[key];
    first[key + 1] = first[key] + static_cast<uint32_t>(running[key + 2]);
  }
  terms.resize(first[kTermKeys]);
  uint32_t next[kTermKeys];
  memcpy(next, first, sizeof next);
  for (int u = 0; u < kProfileCount; ++u) {
    if (struck[u])
      file_terms(u, next);
  }

  for (int r = 0; r < kGridRows; ++r) {
    if (plain_settling)
      add_terms_plain(r, grid[r]);
    else
      add_terms_in_lanes(r, grid[r]);
  }
  return grid;
}

void clear_heights() {
  memset(grid, 0, sizeof grid);
  memset(tally, 0, sizeof tally);
  memset(profile_struck, 0, sizeof profile_struck);
}

void use_plain_settling(bool on) { plain_settling = on; }
