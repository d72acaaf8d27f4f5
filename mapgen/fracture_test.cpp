#include "mapgen/fracture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/console.h"
#include "mapgen/heights.h"
#include "mapgen/rand15.h"
#include "mapgen/riffs.h"
#include "testing/console_capture.h"

namespace {

// Runs the whole fracture run with the console caught and returns what it
// printed.
// release: the run then ends as a failed one would, showing what a quiet
// console held back.
std::string run_and_capture(uint16_t seed, bool quiet, int16_t* base_level, bool release = false) {
  ConsoleCapture console;
  set_console_quiet(quiet);
  *base_level = run_fractures(seed);
  if (release)
    console_release();
  return console.text();
}

std::vector<int16_t> grid_cells() {
  const HeightGrid& grid = settled_heights();
  return std::vector<int16_t>(&grid[0][0], &grid[0][0] + kGridCells);
}

}  // namespace

TEST(FaultMagnitude, Schedule) {
  struct Range {
    int magnitude;
    int from;
    int to;
  };
  const Range schedule[] = {{1, 8000, 1001}, {2, 1000, 297}, {3, 296, 126}, {4, 125, 65}, {5, 64, 38},
                            {6, 37, 24},     {7, 23, 16},    {8, 15, 11},   {9, 10, 9},   {10, 8, 7},
                            {11, 6, 5},      {12, 4, 4},     {13, 3, 3},    {15, 2, 2},   {20, 1, 1}};
  for (const Range& range : schedule) {
    for (int q = range.from; q >= range.to; --q)
      ASSERT_EQ(fault_magnitude(q), range.magnitude) << "q " << q;
  }
  int sum = 0;
  for (int q = 1; q <= kStrikeCount; ++q)
    sum += fault_magnitude(q);
  EXPECT_EQ(sum, 9600);
}

// The table is built by the whole-number rule; the magnitude is defined as 20
// over a floating-point cube root whose exponent lies just below one third.
// The two must agree for every strike, exact cubes included.
TEST(FaultMagnitude, AgreesWithTheFloatingPointCubeRoot) {
  const double exponent = 1.0 / 3.0;
  for (int q = 1; q <= kStrikeCount; ++q) {
    long double quotient = 20.0L / std::pow(static_cast<double>(q), exponent);
    ASSERT_EQ(static_cast<int>(quotient), fault_magnitude(q)) << "q " << q;
  }
  const int cubes[][2] = {{8000, 1}, {1000, 2}, {125, 4}, {64, 5}, {8, 10}, {1, 20}};
  for (const auto& cube : cubes)
    EXPECT_EQ(fault_magnitude(cube[0]), cube[1]) << "q " << cube[0];
}

TEST(DrawFault, FirstTwoStrikesOfSeedOne) {
  seed_rand15(1);
  int16_t base_level = 0;
  Fault first = draw_fault(8000);
  EXPECT_EQ(first.drawn_profile, 0);
  EXPECT_TRUE(first.moves_base_level);
  EXPECT_TRUE(first.negated);
  EXPECT_NEAR(first.threshold, 0.0333, 1e-4);
  EXPECT_EQ(first.crest_column, 91);
  EXPECT_NEAR(static_cast<double>(first.weight) * first.weight, 0.00015, 1e-5);
  EXPECT_EQ(first.profile, 63);
  EXPECT_EQ(first.magnitude, -1);
  apply_fault(first, &base_level);
  EXPECT_EQ(base_level, 1);

  Fault second = draw_fault(7999);
  EXPECT_EQ(second.drawn_profile, 13);
  EXPECT_FALSE(second.moves_base_level);
  EXPECT_TRUE(second.negated);
  EXPECT_NEAR(second.threshold, 0.7003, 1e-4);
  EXPECT_EQ(second.crest_column, 243);
  EXPECT_NEAR(static_cast<double>(second.weight) * second.weight, 0.1058, 1e-4);
  EXPECT_EQ(second.profile, 50);
  EXPECT_EQ(second.magnitude, -1);
  apply_fault(second, &base_level);
  EXPECT_EQ(base_level, 1);
  clear_heights();
}

TEST(DrawFault, ValuesStayInRange) {
  seed_rand15(4321);
  for (int q = kStrikeCount; q >= 1; --q) {
    Fault fault = draw_fault(q);
    ASSERT_TRUE(fault.drawn_profile >= 0 && fault.drawn_profile < kProfileCount);
    ASSERT_TRUE(fault.profile == fault.drawn_profile ||
                fault.profile == kProfileCount - 1 - fault.drawn_profile);
    ASSERT_TRUE(fault.threshold >= 0.0f && fault.threshold <= 1.0f);
    ASSERT_TRUE(fault.crest_column >= 0 && fault.crest_column <= 255);
    ASSERT_EQ(fault.magnitude, fault.negated ? -fault_magnitude(q) : fault_magnitude(q));
  }
}

// Every draw the threshold can come from: the single-precision division
// gives the float of the quotient formed at extended precision, which is how
// the threshold is defined.
TEST(DrawFault, ThresholdDivisionIsExactForEveryDraw) {
  for (int draw = 0; draw <= kRand15Max; ++draw) {
    float defined = static_cast<float>(draw / static_cast<long double>(kRand15Max));
    ASSERT_EQ(fault_threshold(draw), defined) << draw;
  }
}

class FractureRunTest : public testing::Test {
 protected:
  void SetUp() override { clear_heights(); }
  void TearDown() override { clear_heights(); }
};

TEST_F(FractureRunTest, ConsoleLines) {
  int16_t base_level = 0;
  std::string text = run_and_capture(1, false, &base_level);
  std::string expected = "Composing riffs\nMaking 8000 fractures\n";
  for (int q = kStrikeCount; q >= 10; q -= 10)
    expected += "   Strike: " + std::to_string(q) + "      \r";
  EXPECT_EQ(text, expected);
}

TEST_F(FractureRunTest, QuietHoldsTheLinesBackAndDropsTheProgress) {
  int16_t base_level = 0;
  EXPECT_EQ(run_and_capture(1, true, &base_level), "");
  EXPECT_EQ(run_and_capture(1, true, &base_level, true), "Composing riffs\nMaking 8000 fractures\n");
}

TEST_F(FractureRunTest, SameSeedSameRunOtherSeedOtherRun) {
  int16_t first_base = 0;
  run_and_capture(1, true, &first_base);
  std::vector<int16_t> first = grid_cells();
  clear_heights();
  int16_t again_base = 0;
  run_and_capture(1, true, &again_base);
  EXPECT_EQ(again_base, first_base);
  EXPECT_EQ(grid_cells(), first);
  clear_heights();
  int16_t other_base = 0;
  run_and_capture(2, true, &other_base);
  EXPECT_NE(grid_cells(), first);
}

TEST_F(FractureRunTest, RowZeroHoldsTheSignedSumAndTheSouthmostRowsStayZero) {
  int16_t base_level = 0;
  run_and_capture(1, true, &base_level);
  // Replaying the draws gives the wrapped sum of the signed magnitudes,
  // which every strike adds to all of row 0.
  seed_rand15(1);
  int16_t sum = 0;
  for (int q = kStrikeCount; q >= 1; --q)
    sum = static_cast<int16_t>(sum + draw_fault(q).magnitude);
  const HeightGrid& grid = settled_heights();
  for (int c = 0; c < kGridColumns; ++c) {
    ASSERT_EQ(grid[0][c], sum);
    ASSERT_EQ(grid[126][c], 0);
    ASSERT_EQ(grid[127][c], 0);
  }
  for (const auto& row : grid) {
    for (int16_t cell : row)
      ASSERT_TRUE(cell >= -9600 && cell <= 9600);
  }
  EXPECT_TRUE(base_level >= -9600 && base_level <= 9600);
}
