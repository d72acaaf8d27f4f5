#include "mapgen/wide_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mapgen/fracture.h"
#include "mapgen/heights.h"
#include "mapgen/map_maker.h"

namespace {

constexpr uint16_t kSeeds[] = {0, 1, 2, 7, 1994, 31337, 65535};

// At width 256 the great circles are the riff table's strikes: the final
// heights are the map maker's, cell for cell, and so are the classes.
TEST(WideMapTest, Width256IsTheMapMakersGridAndMap) {
  for (uint16_t seed : kSeeds) {
    clear_heights();
    int16_t base_level = run_fractures_quietly(seed);
    HeightGrid& grid = settled_heights();
    Extremes extremes = add_base_level(grid, base_level);
    std::vector<uint8_t> map(kMapSize);
    make_map(seed, map.data());

    WideHeights wide;
    strike_wide_heights(seed, kNarrowestWidth, &wide);
    ASSERT_EQ(wide.width, kMapColumns);
    ASSERT_EQ(wide.height, kMapRows);
    EXPECT_EQ(wide.base_level, base_level) << "seed " << seed;
    EXPECT_EQ(wide.extremes.min, extremes.min) << "seed " << seed;
    EXPECT_EQ(wide.extremes.max, extremes.max) << "seed " << seed;
    int differing_heights = 0;
    for (int r = 0; r < kMapRows; ++r) {
      for (int c = 0; c < kMapColumns; ++c)
        differing_heights += wide.cells[static_cast<size_t>(r * kMapColumns + c)] != grid[r][c];
    }
    EXPECT_EQ(differing_heights, 0) << "seed " << seed;
    std::vector<uint8_t> row(kMapColumns);
    int differing_classes = 0;
    for (int r = 0; r < kMapRows; ++r) {
      classify_wide_row(wide, r, row.data());
      for (int c = 0; c < kMapColumns; ++c)
        differing_classes += row[static_cast<size_t>(c)] != map[static_cast<size_t>(r * kMapColumns + c)];
    }
    EXPECT_EQ(differing_classes, 0) << "seed " << seed;
    uint8_t* in_place = classify_wide_heights(&wide);
    EXPECT_TRUE(std::equal(map.begin(), map.end(), in_place)) << "seed " << seed;
  }
}

// Every circle raises the whole first row and none reaches the last, at any
// width: row 0 holds the base level and every magnitude, the last row the
// base level alone; the classes span 1..80.
TEST(WideMapTest, EveryWidthRaisesTheFirstRowAndNeverTheLast) {
  const int kWidths[] = {256, 258, 300, 512, 1000, 2048};
  for (int width : kWidths) {
    WideHeights wide;
    strike_wide_heights(1, width, &wide);
    ASSERT_EQ(wide.height, width / 2);
    ASSERT_EQ(wide.cells.size(), static_cast<size_t>(width) * static_cast<size_t>(width / 2));
    int16_t top = wide.cells[0];
    const int16_t* last = wide.cells.data() + static_cast<size_t>(width) * static_cast<size_t>(width / 2 - 1);
    int bad = 0;
    for (int c = 0; c < width; ++c)
      bad += wide.cells[static_cast<size_t>(c)] != top || last[c] != wide.base_level;
    EXPECT_EQ(bad, 0) << "width " << width;
    std::vector<uint8_t> row(static_cast<size_t>(width));
    uint8_t lowest = kHighestClass, highest = kLowestClass;
    for (int r = 0; r < wide.height; ++r) {
      classify_wide_row(wide, r, row.data());
      for (uint8_t value : row) {
        lowest = value < lowest ? value : lowest;
        highest = value > highest ? value : highest;
      }
    }
    EXPECT_EQ(lowest, kLowestClass) << "width " << width;
    EXPECT_EQ(highest, kHighestClass) << "width " << width;
  }
}

// Twice as wide is the same planet: each cell of the 256 grid holds four
// cells of the 512 grid, whose average lies close to it.
TEST(WideMapTest, AWiderGridAveragesBackToTheMapMakersHeights) {
  for (uint16_t seed : {uint16_t{1}, uint16_t{4242}}) {
    WideHeights narrow, wide;
    strike_wide_heights(seed, 256, &narrow);
    strike_wide_heights(seed, 1024, &wide);
    int span = narrow.extremes.max - narrow.extremes.min;
    int close = 0;
    for (int r = 0; r < 128; ++r) {
      for (int c = 0; c < 256; ++c) {
        long sum = 0;
        for (int i = 0; i < 4; ++i)
          for (int j = 0; j < 4; ++j)
            sum += wide.cells[static_cast<size_t>((4 * r + i) * 1024 + 4 * c + j)];
        double average = static_cast<double>(sum) / 16.0;
        close += std::fabs(average - narrow.cells[static_cast<size_t>(r * 256 + c)]) <= span / 40.0;
      }
    }
    EXPECT_GE(close, kMapSize * 9 / 10) << "seed " << seed;
  }
}

TEST(WideMapTest, SineOfFractionIsTheSine) {
  const int64_t kDenominators[] = {1, 3, 128, 256 * 128, 16384 * 128};
  for (int64_t n : kDenominators) {
    for (int64_t k = -5 * n; k <= 5 * n; k += n / 7 + 1) {
      int64_t within_turn = ((k % (2 * n)) + 2 * n) % (2 * n);
      long double angle = static_cast<long double>(within_turn) * 3.14159265358979323846264338327950288L /
                          static_cast<long double>(n);
      EXPECT_NEAR(sine_of_fraction(k, n), static_cast<double>(std::sin(angle)), 1e-15) << k << " / " << n;
    }
  }
  EXPECT_EQ(sine_of_fraction(0, 5), 0.0);
  EXPECT_EQ(sine_of_fraction(1, 2), 1.0);
  EXPECT_EQ(sine_of_fraction(-1, 2), -1.0);
}

}  // namespace
