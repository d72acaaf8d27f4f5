#include "mapgen/wide_map.h"

#include <cassert>
#include <limits>

#include "mapgen/fracture.h"
#include "mapgen/rand15.h"
#include "mapgen/riffs.h"

namespace {

constexpr double kHalfTurn = 3.14159265358979323846;
constexpr int kCrestColumns = 256;
// Columns are settled a block at a time, so that the block's part of the
// grid stays in the cache while every fault is struck into it.
constexpr int kBlockColumns = 256;

// sin x and cos x for |x| <= pi/4: their series to the term below 1e-19,
// summed from the smallest term.
double sine_series(double x) {
  double x2 = x * x;
  double sum = -1.0 / 121645100408832000.0;  // -1 / 19!
  sum = 1.0 / 355687428096000.0 + x2 * sum;
  sum = -1.0 / 1307674368000.0 + x2 * sum;
  sum = 1.0 / 6227020800.0 + x2 * sum;
  sum = -1.0 / 39916800.0 + x2 * sum;
  sum = 1.0 / 362880.0 + x2 * sum;
  sum = -1.0 / 5040.0 + x2 * sum;
  sum = 1.0 / 120.0 + x2 * sum;
  sum = -1.0 / 6.0 + x2 * sum;
  return x + x * x2 * sum;
}

double cosine_series(double x) {
  double x2 = x * x;
  double sum = -1.0 / 6402373705728000.0;  // -1 / 18!
  sum = 1.0 / 20922789888000.0 + x2 * sum;
  sum = -1.0 / 87178291200.0 + x2 * sum;
  sum = 1.0 / 479001600.0 + x2 * sum;
  sum = -1.0 / 3628800.0 + x2 * sum;
  sum = 1.0 / 40320.0 + x2 * sum;
  sum = -1.0 / 720.0 + x2 * sum;
  sum = 1.0 / 24.0 + x2 * sum;
  sum = -0.5 + x2 * sum;
  return 1.0 + x2 * sum;
}

// Every angle of the grid is a whole number of units of pi / (128 W): row
// centres, column centres, crests and the far half's one map row.
struct Units {
  int64_t per_half_turn;  // 128 W
  int64_t per_quarter_turn;
  int64_t per_turn;
  double tangent(int64_t k) const {
    return sine_of_fraction(k, per_half_turn) / sine_of_fraction(k + per_quarter_turn, per_half_turn);
  }
};

// One profile index and crest column with the wrapped sum of the magnitudes
// struck there, and where its walk over the columns stands.
struct Circle {
  double east;   // tan A cos(crest longitude)
  double north;  // tan A sin(crest longitude)
  uint16_t magnitude;
  int depth;       // of the last column walked
  int64_t offset;  // of the next column's centre from the crest, in units, 0..per_turn
};

}  // namespace

double sine_of_fraction(int64_t k, int64_t n) {
  int64_t turn = 2 * n;
  k %= turn;
  if (k < 0)
    k += turn;
  double sign = 1.0;
  if (k >= n) {
    k -= n;
    sign = -1.0;
  }
  if (2 * k > n)
    k = n - k;
  if (4 * k > n)
    return sign * cosine_series(kHalfTurn * static_cast<double>(n - 2 * k) / static_cast<double>(2 * n));
  return sign * sine_series(kHalfTurn * static_cast<double>(k) / static_cast<double>(n));
}

void strike_wide_heights(uint16_t seed, int width, WideHeights* heights) {
  assert(width % 2 == 0 && width >= kNarrowestWidth && width <= kWidestWidth);
  const int w = width;
  const int h = width / 2;
  heights->width = w;
  heights->height = h;
  heights->cells.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);

  // The faults as the fracture run draws them, summed per profile index and
  // crest column: strikes of one circle add up.
  static uint16_t tally[kProfileCount][kCrestColumns];
  for (auto& row : tally)
    for (uint16_t& entry : row)
      entry = 0;
  seed_rand15(seed);
  int16_t base_level = 0;
  uint16_t every_magnitude = 0;
  for (int q = kStrikeCount; q >= 1; --q) {
    Fault fault = draw_fault(q);
    if (fault.moves_base_level)
      base_level = static_cast<int16_t>(base_level - fault.magnitude);
    uint16_t& entry = tally[fault.profile][fault.crest_column];
    entry = static_cast<uint16_t>(entry + static_cast<uint16_t>(fault.magnitude));
    every_magnitude = static_cast<uint16_t>(every_magnitude + static_cast<uint16_t>(fault.magnitude));
  }
  heights->base_level = base_level;

  const Units units = {128 * int64_t{w}, 64 * int64_t{w}, 256 * int64_t{w}};
  const int64_t column_step = 256;  // 2 pi / W
  // A cell is raised where the tangent of its centre's latitude exceeds
  // tan A cos B, B its longitude from the crest; rows go from north to
  // south, so the tangents fall and the raised rows are the first few. In
  // the far half each row stands at the latitude one map row (w units)
  // south of its own.
  std::vector<double> near(static_cast<size_t>(h));
  std::vector<double> far(static_cast<size_t>(h));
  for (int r = 0; r < h; ++r) {
    int64_t latitude = units.per_quarter_turn - 128 * (2 * int64_t{r} + 1);
    near[static_cast<size_t>(r)] = units.tangent(latitude);
    int64_t shifted = latitude - w;
    far[static_cast<size_t>(r)] =
        shifted > -units.per_quarter_turn ? units.tangent(shifted) : -std::numeric_limits<double>::infinity();
  }
  std::vector<double> column_cosine(static_cast<size_t>(w));
  std::vector<double> column_sine(static_cast<size_t>(w));
  for (int c = 0; c < w; ++c) {
    int64_t longitude = 128 * (2 * int64_t{c} + 1);
    column_sine[static_cast<size_t>(c)] = sine_of_fraction(longitude, units.per_half_turn);
    column_cosine[static_cast<size_t>(c)] =
        sine_of_fraction(longitude + units.per_quarter_turn, units.per_half_turn);
  }

  std::vector<Circle> circles;
  for (int u = 0; u < kProfileCount; ++u) {
    double crest_tangent = units.tangent((2 * int64_t{u} + 1) * w / 2);
    for (int m = 0; m < kCrestColumns; ++m) {
      if (tally[u][m] == 0)
        continue;
      int64_t crest = int64_t{m} * w;
      int64_t offset = (128 - crest) % units.per_turn;
      if (offset < 0)
        offset += units.per_turn;
      circles.push_back(
          {crest_tangent * sine_of_fraction(crest + units.per_quarter_turn, units.per_half_turn),
           crest_tangent * sine_of_fraction(crest, units.per_half_turn), tally[u][m], 0, offset});
    }
  }

  // Each circle leaves its magnitude at the first row it does not raise in
  // each column; a column's running sum from the north then gives every
  // cell the magnitudes of the circles that raise it. Every addition wraps
  // at 16 bits, as the map maker's do.
  uint16_t* grid = reinterpret_cast<uint16_t*>(heights->cells.data());
  // The near half: columns whose centre lies within a quarter turn of the
  // crest, both ends included.
  const int64_t near_end = units.per_quarter_turn;
  const int64_t far_end = units.per_turn - units.per_quarter_turn;
  std::vector<uint16_t> running(kBlockColumns);
  for (int first = 0; first < w; first += kBlockColumns) {
    int last = first + kBlockColumns < w ? first + kBlockColumns : w;
    for (Circle& circle : circles) {
      int depth = circle.depth;
      int64_t offset = circle.offset;
      for (int c = first; c < last; ++c) {
        double level = circle.east * column_cosine[static_cast<size_t>(c)] +
                       circle.north * column_sine[static_cast<size_t>(c)];
        const double* rows = offset <= near_end || offset >= far_end ? near.data() : far.data();
        while (depth < h && rows[depth] > level)
          ++depth;
        while (depth > 0 && rows[depth - 1] <= level)
          --depth;
        if (depth < h) {
          uint16_t& cell = grid[static_cast<size_t>(depth) * static_cast<size_t>(w) + static_cast<size_t>(c)];
          cell = static_cast<uint16_t>(cell + circle.magnitude);
        }
        offset += column_step;
        if (offset >= units.per_turn)
          offset -= units.per_turn;
      }
      circle.depth = depth;
      circle.offset = offset;
    }
    // Every circle raises at least the first row of every column.
    uint16_t top = static_cast<uint16_t>(base_level + every_magnitude);
    for (int c = first; c < last; ++c)
      running[static_cast<size_t>(c - first)] = top;
    for (int r = 0; r < h; ++r) {
      uint16_t* row = grid + static_cast<size_t>(r) * static_cast<size_t>(w);
      for (int c = first; c < last; ++c) {
        uint16_t& sum = running[static_cast<size_t>(c - first)];
        sum = static_cast<uint16_t>(sum - row[c]);
        row[c] = sum;
      }
    }
  }

  Extremes extremes;
  for (int16_t cell : heights->cells) {
    extremes.min = cell < extremes.min ? cell : extremes.min;
    extremes.max = cell > extremes.max ? cell : extremes.max;
  }
  heights->extremes = extremes;
  int span = extremes.max - extremes.min;
  heights->class_of.assign(static_cast<size_t>(span) + 1, kLowestClass);
  if (span > 0) {
    assert(span <= kLargestTabledSpan);
    fill_class_table(span, heights->class_of.data());
  }
}

void classify_wide_row(const WideHeights& heights, int row, uint8_t* out) {
  const int16_t* cells = heights.cells.data() + static_cast<size_t>(row) * static_cast<size_t>(heights.width);
  const uint8_t* class_of = heights.class_of.data() - heights.extremes.min;
  for (int c = 0; c < heights.width; ++c)
    out[c] = class_of[cells[c]];
}

uint8_t* classify_wide_heights(WideHeights* heights) {
  // Byte i is written after cell i is read, and lies below every later cell.
  uint8_t* bytes = reinterpret_cast<uint8_t*>(heights->cells.data());
  const uint8_t* class_of = heights->class_of.data() - heights->extremes.min;
  size_t count = heights->cells.size();
  for (size_t i = 0; i < count; ++i) {
    int16_t cell = heights->cells[i];
    bytes[i] = class_of[cell];
  }
  return bytes;
}
