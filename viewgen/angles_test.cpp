#include "viewgen/angles.h"

#include <cmath>

#include <gtest/gtest.h>

#include "common/pi.h"

namespace {

// Every angle a view can have, against the library's sine and cosine of the
// angle formed the way the sampling forms it.
TEST(DegreeAnglesTest, EveryEntryIsTheLibrarysValue) {
  for (int degrees = -359; degrees <= 359; ++degrees) {
    double angle = static_cast<double>(degrees * kPi / 180.0);
    ASSERT_EQ(degree_cosine(degrees), std::cos(angle)) << degrees;
    ASSERT_EQ(degree_sine(degrees), std::sin(angle)) << degrees;
  }
}

}  // namespace
