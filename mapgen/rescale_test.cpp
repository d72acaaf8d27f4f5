#include "mapgen/rescale.h"
#include "mapgen/map_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "testing/console_capture.h"
#include "testing/scratch.h"

namespace {

class RescaleTest : public testing::Test {
 protected:
  void SetUp() override { memset(grid_, 0, sizeof grid_); }

  void fill(int16_t height) {
    for (auto& row : grid_) {
      for (int16_t& cell : row)
        cell = height;
    }
  }

  static HeightGrid grid_;
  uint8_t map_[kMapSize] = {};
};

HeightGrid RescaleTest::grid_;

}  // namespace

TEST_F(RescaleTest, ExtremesBracketZeroAndIncludeTheBaseLevel) {
  fill(10);
  grid_[5][7] = 90;
  Extremes all_positive = add_base_level(grid_, 0);
  EXPECT_EQ(all_positive.max, 90);
  EXPECT_EQ(all_positive.min, 0);

  fill(-3);
  grid_[0][0] = -50;
  Extremes all_negative = add_base_level(grid_, -7);
  EXPECT_EQ(grid_[1][1], -10);
  EXPECT_EQ(all_negative.max, 0);
  EXPECT_EQ(all_negative.min, -57);
}

TEST_F(RescaleTest, HeightClasses) {
  struct Case {
    int16_t height;
    int16_t min;
    int16_t max;
    int expected;
  };
  const Case cases[] = {
      {10, 0, 90, 9},   // the lowest cell is not at min, so it is not class 1
      {90, 0, 90, 80},  //
      {-100, -100, 100, 1},   {100, -100, 100, 80}, {0, -100, 100, 40},  // v = 40.5
      {99, -100, 100, 79},                                               // only max itself reaches 80
      {-1, -9600, 0, 80 - 1}, {0, -9600, 0, 80},    {9600, -9600, 9600, 80}, {-9600, -9600, 9600, 1},
  };
  for (const Case& c : cases) {
    Extremes extremes;
    extremes.min = c.min;
    extremes.max = c.max;
    EXPECT_EQ(height_class(c.height, extremes), c.expected) << c.height << " in " << c.min << ".." << c.max;
  }
}

TEST_F(RescaleTest, EachClassCoversOneSeventyNinthOfTheSpan) {
  Extremes extremes;
  extremes.min = -395;
  extremes.max = 395;  // the span 790 is ten heights per class
  for (int height = -395; height < 395; ++height)
    ASSERT_EQ(height_class(static_cast<int16_t>(height), extremes), 1 + (height + 395) / 10) << height;
}

TEST_F(RescaleTest, AllNegativeHasNoHighestClass) {
  fill(-20);
  grid_[64][3] = -1;
  grid_[10][200] = -400;
  Extremes extremes = add_base_level(grid_, 0);
  rescale_heights(grid_, extremes, map_);
  for (uint8_t byte : map_) {
    ASSERT_GE(byte, kLowestClass);
    ASSERT_LT(byte, kHighestClass);
  }
  EXPECT_EQ(map_[10 * 256 + 200], 1);
}

// A flat planet has no span to divide by; it comes out as lowest ground.
TEST_F(RescaleTest, FlatPlanetIsAllLowestClass) {
  Extremes extremes = add_base_level(grid_, 0);
  EXPECT_EQ(extremes.max, 0);
  EXPECT_EQ(extremes.min, 0);
  rescale_heights(grid_, extremes, map_);
  for (uint8_t byte : map_)
    ASSERT_EQ(byte, kLowestClass);
}

// The class table against height_class, and class_in_range against the
// table, over its whole domain: every span 1..32767, every difference
// 0..span. height_class is monotone in the difference (each step of its
// arithmetic rounds monotonically), so it agrees with the table everywhere
// when the table is monotone, starts and ends where height_class does, and
// agrees with it on both sides of every step the table takes.
TEST(ClassTable, GivesHeightClassForEverySpanAndDifference) {
  static uint8_t table[kLargestTabledSpan + 1];
  for (int span = 1; span <= kLargestTabledSpan; ++span) {
    fill_class_table(span, table);
    Extremes extremes;
    extremes.min = 0;
    extremes.max = static_cast<int16_t>(span);
    auto direct = [&](int d) { return height_class(static_cast<int16_t>(d), extremes); };
    // class_in_range, monotone too, is held to the table the same way.
    auto ranged = [&](int d) {
      return class_in_range(static_cast<uint64_t>(d), static_cast<uint64_t>(span), kLowestClass,
                            kHighestClass);
    };
    ASSERT_EQ(table[0], direct(0)) << "span " << span;
    ASSERT_EQ(table[span], direct(span)) << "span " << span;
    ASSERT_EQ(table[0], ranged(0)) << "span " << span;
    ASSERT_EQ(table[span], ranged(span)) << "span " << span;
    for (int d = 1; d <= span; ++d) {
      if (table[d] == table[d - 1])
        continue;
      // A step up: the table is monotone.
      ASSERT_GT(table[d], table[d - 1]) << "span " << span << " d " << d;
      ASSERT_EQ(table[d], direct(d)) << "span " << span << " d " << d;
      ASSERT_EQ(table[d - 1], direct(d - 1)) << "span " << span << " d " << d;
      ASSERT_EQ(table[d], ranged(d)) << "span " << span << " d " << d;
      ASSERT_EQ(table[d - 1], ranged(d - 1)) << "span " << span << " d " << d;
    }
  }
}

// Spans the table does not hold, and cells outside the extremes, take the
// class of height_class.
TEST_F(RescaleTest, RescalingOutsideTheTableTakesHeightClass) {
  struct Case {
    int16_t min, max;
  };
  const Case kCases[] = {{-20000, 20000}, {-1, 32767}, {0, 0}, {-5, 30}};
  for (const Case& c : kCases) {
    for (int r = 0; r < kGridRows; ++r) {
      for (int col = 0; col < kGridColumns; ++col)
        grid_[r][col] = static_cast<int16_t>(c.min + (r * 7919 + col * 104729) % 65536);
    }
    Extremes extremes;
    extremes.min = c.min;
    extremes.max = c.max;
    rescale_heights(grid_, extremes, map_);
    for (int r = 0; r < kGridRows; ++r) {
      for (int col = 0; col < kGridColumns; ++col) {
        ASSERT_EQ(map_[r * kGridColumns + col], height_class(grid_[r][col], extremes))
            << c.min << ".." << c.max << " at " << r << "," << col;
      }
    }
  }
}

TEST_F(RescaleTest, MapFileLayout) {
  ScratchFolder folder;
  std::string name = folder.path(kMapFileName);

  // The strikes leave nothing to settle here: the grid is set by hand.
  clear_heights();
  HeightGrid& grid = settled_heights();
  grid[0][0] = -100;
  grid[0][255] = 100;
  grid[1][0] = 50;
  grid[127][255] = -50;
  ConsoleCapture console;
  std::string error;
  ASSERT_TRUE(make_map_file(0, name.c_str(), &error));
  EXPECT_EQ(console.text(), "Max: 100   Min: -100      \nRescaling\n");

  std::vector<uint8_t> bytes = read_bytes(name);
  ASSERT_EQ(bytes.size(), static_cast<size_t>(kMapSize));
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[255], 80);
  EXPECT_EQ(bytes[256], 60);    // 150 * 79 / 200 + 1 = 60.25
  EXPECT_EQ(bytes[32767], 20);  // 50 * 79 / 200 + 1 = 20.75
  EXPECT_EQ(bytes[1], 40);
  clear_heights();
}

TEST(MakeMapFileTest, AFileThatCannotBeWrittenComesBackWithItsReason) {
  ScratchFolder folder;
  std::string name = folder.path("missing/TALU.DAT");
  clear_heights();
  ConsoleCapture console;
  std::string error;
  EXPECT_FALSE(make_map_file(0, name.c_str(), &error));
  EXPECT_EQ(error, name + ": No such file or directory");
  EXPECT_EQ(console.text(), "Max: 0   Min: 0      \nRescaling\nERROR: Cannot create file " + name + "\n");
  EXPECT_EQ(folder.names(), std::vector<std::string>{});
}

// class_in_range where the table does not reach: wide spans stay exact,
// with no rounding at the top, and other ranges of classes.
TEST(ClassInRange, StaysExactWhenWide) {
  auto ranged = [](uint64_t d, uint64_t span) {
    return class_in_range(d, span, kLowestClass, kHighestClass);
  };
  EXPECT_EQ(ranged(0, 0), kLowestClass);
  EXPECT_EQ(ranged(kLargestRangedSpan, kLargestRangedSpan), kHighestClass);
  EXPECT_EQ(ranged(kLargestRangedSpan - 1, kLargestRangedSpan), kHighestClass - 1);
  // 79 * d reaches a whole class exactly at d = span / 79 * n when 79 divides span.
  const uint64_t span = 79ULL << 50;
  EXPECT_EQ(ranged((1ULL << 50) * 40 - 1, span), 40);
  EXPECT_EQ(ranged((1ULL << 50) * 40, span), 41);
  // Other ranges: the sea's and the land's classes.
  EXPECT_EQ(class_in_range(99, 100, 1, 35), 34);
  EXPECT_EQ(class_in_range(0, 100, 35, 80), 35);
  EXPECT_EQ(class_in_range(100, 100, 35, 80), 80);
  EXPECT_EQ(class_in_range(0, 0, 35, 80), 35);
}
