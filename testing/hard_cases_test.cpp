#include "testing/hard_cases.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapgen/map_maker.h"
#include "testing/sha256.h"
#include "viewgen/dialogue.h"
#include "viewgen/gush_maker.h"
#include "viewgen/options.h"
#include "viewgen/sampling.h"

namespace {

class HardCasesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(read_hard_cases(HARD_CASES_PATH, &cases_, &error)) << error;
  }

  std::vector<HardCase> cases_;
};

std::string describe(const HardCase& row) { return format_hard_case(row); }

// The table holds what it is for: hundreds of views that take the long way
// near a cell bound, at every radius and at the tilts 0, 90 and -90; views
// given values viewgen must settle; the edge seeds and a spread.
TEST_F(HardCasesTest, CoversTheCellBoundsTheValuesAndTheSeeds) {
  int bound_views = 0, value_views = 0;
  std::set<int> radii, tilts;
  std::set<std::string> seeds;
  for (const HardCase& row : cases_) {
    if (row.kind == HardCaseKind::kSeed) {
      seeds.insert(row.values[0]);
    } else if (row.near_bound > 0) {
      ++bound_views;
      radii.insert(std::stoi(row.values[0]));
      tilts.insert(std::stoi(row.values[1]));
    } else {
      ++value_views;
    }
  }
  EXPECT_GE(bound_views, 300);
  for (int radius = 4; radius <= 64; radius += 4)
    EXPECT_TRUE(radii.count(radius)) << radius;
  for (int tilt : {0, 90, -90})
    EXPECT_TRUE(tilts.count(tilt)) << tilt;
  EXPECT_GE(value_views, 20);
  for (const char* seed : {"0", "1", "65535"})
    EXPECT_TRUE(seeds.count(seed)) << seed;
  EXPECT_GE(seeds.size(), 10u);
}

// Each cell-bound view still sends as many cosines the long way as when it
// was found: a change to the sampling that moves them off the bounds would
// leave the table testing nothing hard.
TEST_F(HardCasesTest, CellBoundViewsTakeTheLongWay) {
  static PixelTable table;
  for (const HardCase& row : cases_) {
    if (row.kind != HardCaseKind::kView || row.near_bound < 0)
      continue;
    int radius = std::stoi(row.values[0]), phi = std::stoi(row.values[1]), theta = std::stoi(row.values[2]);
    EXPECT_EQ(count_near_bound_cosines(radius, phi, theta, &table), row.near_bound) << describe(row);
  }
}

// The gush of every view, settled from its text as viewgen's options settle
// it, and the map of every seed, made in memory, are the files the Linux
// programs made.
TEST_F(HardCasesTest, MakesTheFilesOfTheTable) {
  static uint8_t map[kGridCells];
  for (const HardCase& row : cases_) {
    if (row.kind == HardCaseKind::kSeed) {
      make_map(static_cast<uint16_t>(std::stoi(row.values[0])), map);
      EXPECT_EQ(sha256_hex(map, sizeof map), row.sha256) << describe(row);
      continue;
    }
    int values[3];
    for (size_t i = 0; i < 3; ++i)
      ASSERT_TRUE(read_view_value(row.values[i].c_str(), &values[i])) << describe(row);
    std::vector<uint8_t> gush;
    std::string error;
    ASSERT_TRUE(make_gush(settle_view_parameters(values[0], values[1], values[2]), &gush, &error)) << error;
    EXPECT_EQ(sha256_hex(gush.data(), gush.size()), row.sha256) << describe(row);
  }
}

}  // namespace
