#include "mapgen/rand15.h"

#include <gtest/gtest.h>

TEST(Rand15, FirstDrawsOfSeedsZeroAndOne) {
  seed_rand15(0);
  EXPECT_EQ(rand15(), 0);
  EXPECT_EQ(rand15(), 346);
  EXPECT_EQ(rand15(), 130);
  seed_rand15(1);
  EXPECT_EQ(rand15(), 346);
  EXPECT_EQ(rand15(), 130);
}

TEST(Rand15, SeedingAgainReproducesTheSequenceWithinRange) {
  seed_rand15(65535);
  int first[1000];
  for (int& draw : first) {
    draw = rand15();
    ASSERT_GE(draw, 0);
    ASSERT_LE(draw, kRand15Max);
  }
  seed_rand15(65535);
  for (int draw : first)
    ASSERT_EQ(rand15(), draw);
}
