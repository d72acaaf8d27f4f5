#include "mapgen/heights.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mapgen/rand15.h"
#include "mapgen/riffs.h"
#include "testing/cell_strike.h"

namespace {

constexpr int kRaisedPerStrike = 2 * 64 * 127;

int raised_rows(const HeightGrid& grid, int column) {
  int rows = 0;
  while (rows < kGridRows && grid[rows][column] != 0)
    ++rows;
  for (int r = rows; r < kGridRows; ++r)
    EXPECT_EQ(grid[r][column], 0) << "column " << column << " row " << r << " below the raised run";
  return rows;
}

class HeightsTest : public testing::Test {
 protected:
  void SetUp() override {
    compose_riffs();
    clear_heights();
  }
  void TearDown() override { clear_heights(); }
};

}  // namespace

TEST_F(HeightsTest, OneStrikeRaisesTheSameNumberOfCellsWhereverItFalls) {
  const int16_t crests[] = {0, 1, 91, 127, 128, 255};
  for (int u = 0; u < kProfileCount; ++u) {
    for (int16_t m : crests) {
      strike_fault(static_cast<int16_t>(u), 1, m);
      HeightGrid& grid = settled_heights();
      int ones = 0;
      int others = 0;
      for (auto& row : grid) {
        for (int16_t cell : row) {
          ones += cell == 1;
          others += cell != 1 && cell != 0;
        }
      }
      ASSERT_EQ(ones, kRaisedPerStrike) << "u " << u << " m " << m;
      ASSERT_EQ(others, 0) << "u " << u << " m " << m;
      memset(grid, 0, sizeof grid);
    }
  }
}

TEST_F(HeightsTest, ProfileZeroRaisesTheNorthernHemisphereLessOneRowOnTheFarHalf) {
  strike_fault(0, 1, 10);
  HeightGrid& grid = settled_heights();
  for (int k = 0; k < 128; ++k) {
    EXPECT_EQ(raised_rows(grid, (10 - 64 + k) & 255), 64) << "near column " << k;
    EXPECT_EQ(raised_rows(grid, (10 + 64 + k) & 255), 63) << "far column " << k;
  }
}

TEST_F(HeightsTest, ProfileSixtyThreeAtCrestZero) {
  struct Case {
    int column;
    int depth;
  };
  const Case cases[] = {{0, 1}, {255, 1}, {63, 32}, {192, 32}, {127, 126}, {128, 126}, {64, 95}, {191, 95}};
  strike_fault(63, 1, 0);
  HeightGrid& grid = settled_heights();
  for (const Case& c : cases)
    EXPECT_EQ(raised_rows(grid, c.column), c.depth) << "column " << c.column;
}

TEST_F(HeightsTest, OnlyTheLowEightBitsOfTheCrestCount) {
  const int16_t pairs[][2] = {{300, 44}, {-1, 255}, {-256, 0}};
  for (const auto& pair : pairs) {
    clear_heights();
    strike_fault(40, 3, pair[0]);
    std::vector<int16_t> first(&settled_heights()[0][0], &settled_heights()[0][0] + kGridCells);
    clear_heights();
    strike_fault(40, 3, pair[1]);
    std::vector<int16_t> second(&settled_heights()[0][0], &settled_heights()[0][0] + kGridCells);
    EXPECT_EQ(first, second) << "crest " << pair[0] << " against " << pair[1];
  }
}

// Strikes 300 faults both ways, settling once halfway, and compares the grids.
static void expect_settled_as_cell_by_cell() {
  static HeightGrid expected;
  memset(expected, 0, sizeof expected);
  seed_rand15(7);
  int16_t total = 0;
  for (int n = 0; n < 300; ++n) {
    int16_t u = static_cast<int16_t>(rand15() % kProfileCount);
    int16_t s = static_cast<int16_t>(rand15() % 41 - 20);
    int16_t m = static_cast<int16_t>(rand15() - 16384);
    strike_fault(u, s, m);
    strike_cell_by_cell(expected, u, s, m);
    total = static_cast<int16_t>(total + s);
    // Settling in the middle of the sequence must neither lose nor repeat
    // what was recorded before.
    if (n == 150)
      settled_heights();
  }
  HeightGrid& grid = settled_heights();
  EXPECT_EQ(memcmp(grid, expected, sizeof grid), 0);
  for (int c = 0; c < kGridColumns; ++c) {
    EXPECT_EQ(grid[0][c], total) << "row 0 holds the sum of all magnitudes";
    EXPECT_EQ(grid[126][c], 0);
    EXPECT_EQ(grid[127][c], 0);
  }
  settled_heights();
  EXPECT_EQ(memcmp(grid, expected, sizeof grid), 0) << "settling again applied strikes twice";
}

TEST_F(HeightsTest, SettledGridEqualsCellByCellStrikes) {
  for (bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "plain" : "lanes");
    clear_heights();
    use_plain_settling(plain);
    expect_settled_as_cell_by_cell();
  }
  use_plain_settling(false);
}

// The settling in vector lanes against the plain one, over a whole run's
// worth of strikes of every profile, magnitudes that wrap included.
TEST_F(HeightsTest, LanesSettleAsThePlainPathDoes) {
  std::vector<int16_t> grids[2];
  for (bool plain : {false, true}) {
    clear_heights();
    use_plain_settling(plain);
    seed_rand15(11);
    for (int n = 0; n < 8000; ++n) {
      int16_t u = static_cast<int16_t>(rand15() % kProfileCount);
      int16_t s = static_cast<int16_t>(rand15() * 2 - 32767);
      strike_fault(u, s, static_cast<int16_t>(rand15()));
    }
    HeightGrid& grid = settled_heights();
    grids[plain].assign(&grid[0][0], &grid[0][0] + kGridCells);
  }
  use_plain_settling(false);
  EXPECT_EQ(grids[0], grids[1]);
}

TEST_F(HeightsTest, AdditionsWrap) {
  settled_heights()[0][5] = 32767;
  strike_fault(20, 1, 0);
  EXPECT_EQ(settled_heights()[0][5], -32768);
  settled_heights()[1][5] = -32768;
  strike_fault(20, -1, 0);
  EXPECT_EQ(settled_heights()[0][5], 32767);
  EXPECT_EQ(settled_heights()[1][5], 32767);
}

TEST_F(HeightsTest, ZeroChangesNothingAndMinusUndoes) {
  strike_fault(33, 7, 17);
  strike_fault(50, -3, 200);
  std::vector<int16_t> before(&settled_heights()[0][0], &settled_heights()[0][0] + kGridCells);
  strike_fault(12, 0, 99);
  std::vector<int16_t> after_zero(&settled_heights()[0][0], &settled_heights()[0][0] + kGridCells);
  EXPECT_EQ(after_zero, before);
  strike_fault(61, 20, 250);
  strike_fault(61, -20, 250);
  std::vector<int16_t> restored(&settled_heights()[0][0], &settled_heights()[0][0] + kGridCells);
  EXPECT_EQ(restored, before);
}

TEST_F(HeightsTest, ProfileOutsideTheTableStrikesNothing) {
  strike_fault(64, 5, 0);
  strike_fault(-1, 5, 0);
  HeightGrid& grid = settled_heights();
  for (auto& row : grid) {
    for (int16_t cell : row)
      ASSERT_EQ(cell, 0);
  }
}
