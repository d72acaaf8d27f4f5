/*
 * Checks the box's corner and its plane-0 byte offset at three radii, against values spelled out
 * as top * 80 + left / 4.
 */
#include "common/screen.h"

#include <gtest/gtest.h>

namespace {

TEST(Screen, CentresTheBox) {
  struct Case {
    int radius;
    int left, top;
    uint16_t offset;
  };
  const Case kCases[] = {{4, 156, 96, 96 * 80 + 39}, {32, 128, 68, 68 * 80 + 32}, {64, 96, 36, 36 * 80 + 24}};
  for (const Case& c : kCases) {
    EXPECT_EQ(box_left(c.radius), c.left) << c.radius;
    EXPECT_EQ(box_top(c.radius), c.top) << c.radius;
    EXPECT_EQ(centred_box_offset(c.radius), c.offset) << c.radius;
  }
}

}  // namespace
