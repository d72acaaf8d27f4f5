#include "mapgen/riffs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

class RiffsTest : public testing::Test {
 protected:
  void SetUp() override { compose_riffs(); }
};

std::vector<int> row_part(int i, int first, int last) {
  std::vector<int> values;
  for (int j = first; j <= last; ++j)
    values.push_back(riff_table[i][j]);
  return values;
}

}  // namespace

TEST_F(RiffsTest, RowZeroIsTheWholeHemisphereAndColumnZeroStepsByOne) {
  for (int j = 0; j < kRiffLength; ++j)
    EXPECT_EQ(riff_table[0][j], 64) << "j " << j;
  for (int i = 0; i < kProfileCount; ++i)
    EXPECT_EQ(riff_table[i][0], 64 - i) << "i " << i;
}

TEST_F(RiffsTest, WorkedRows) {
  for (int j = 0; j < kRiffLength; ++j)
    EXPECT_EQ(riff_table[1][j], j < 50 ? 63 : 64) << "j " << j;

  for (int j = 0; j <= 49; ++j)
    EXPECT_EQ(riff_table[63][j], 1) << "j " << j;
  for (int j = 50; j <= 55; ++j)
    EXPECT_EQ(riff_table[63][j], 2) << "j " << j;
  EXPECT_EQ(row_part(63, 56, 63), (std::vector<int>{3, 3, 4, 5, 6, 8, 13, 32}));

  for (int j = 0; j <= 37; ++j)
    EXPECT_EQ(riff_table[62][j], 2) << "j " << j;
  EXPECT_EQ(row_part(62, 58, 63), (std::vector<int>{11, 13, 17, 22, 32, 51}));

  for (int j = 0; j <= 12; ++j)
    EXPECT_EQ(riff_table[32][j], 32) << "j " << j;
  EXPECT_EQ(riff_table[32][63], 63);
  EXPECT_EQ(riff_table[31][63], 64);
}

TEST_F(RiffsTest, WorkedColumnSixtyThree) {
  for (int i = 0; i <= 31; ++i)
    EXPECT_EQ(riff_table[i][63], 64) << "i " << i;
  for (int i = 32; i <= 50; ++i)
    EXPECT_EQ(riff_table[i][63], 63) << "i " << i;
  std::vector<int> tail;
  for (int i = 60; i <= 63; ++i)
    tail.push_back(riff_table[i][63]);
  EXPECT_EQ(tail, (std::vector<int>{58, 56, 51, 32}));
}

TEST_F(RiffsTest, MonotoneInRangeAndCounted) {
  int sixty_fours = 0;
  int ones = 0;
  for (int i = 0; i < kProfileCount; ++i) {
    for (int j = 0; j < kRiffLength; ++j) {
      int entry = riff_table[i][j];
      ASSERT_GE(entry, 64 - i);
      ASSERT_LE(entry, 64);
      if (j > 0) {
        ASSERT_GE(entry, riff_table[i][j - 1]) << i << "," << j;
      }
      if (i > 0) {
        ASSERT_LE(entry, riff_table[i - 1][j]) << i << "," << j;
      }
      sixty_fours += entry == 64;
      ones += entry == 1;
    }
  }
  EXPECT_EQ(sixty_fours, 136);
  EXPECT_EQ(ones, 50);
}

// The table must not hang on the working precision: plain double arithmetic
// with the full value of pi gives the same entries.
TEST_F(RiffsTest, SameAsFullPrecisionDoubleGeometry) {
  for (int i = 0; i < kProfileCount; ++i) {
    for (int j = 0; j < kRiffLength; ++j) {
      double a = (i + 0.5) * M_PI / 128;
      double b = (j + 0.5) * M_PI / 128;
      double latitude = std::atan(std::tan(a) * std::cos(b));
      int expected = 64 - static_cast<int>(std::floor(latitude * 128 / M_PI + 0.5));
      ASSERT_EQ(riff_table[i][j], expected) << i << "," << j;
    }
  }
}

TEST_F(RiffsTest, EveryEntryIsTheSpheresEntry) {
  for (int i = 0; i < kProfileCount; ++i) {
    for (int j = 0; j < kRiffLength; ++j)
      ASSERT_EQ(riff_table[i][j], riff_entry(i, j)) << i << "," << j;
  }
}

TEST_F(RiffsTest, ComposingAgainGivesTheSameTable) {
  uint8_t first[kProfileCount][kRiffLength];
  memcpy(first, riff_table, sizeof first);
  memset(riff_table, 0, sizeof riff_table);
  compose_riffs();
  EXPECT_EQ(memcmp(first, riff_table, sizeof first), 0);
}
