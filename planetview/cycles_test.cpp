/*
 * Looks for fragments of the cycle account of a radius-4 gush, so wording outside them can change
 * without breaking the test.
 */
#include "planetview/cycles.h"

#include <gtest/gtest.h>

#include "testing/gushes.h"

namespace {

TEST(DescribeCyclesTest, NamesTheAssumptionsAndEachMachine) {
  Gush gush = decode(view_gush(4, 0, 0));
  std::string text = describe_cycles(gush);
  EXPECT_NE(text.find("DI0 = 7719"), std::string::npos) << text;
  // The bus is the larger figure here and sets the cost; on the 8086 below, execution is.
  EXPECT_NE(text.find("8088 at 4.77 MHz:\n  plane 0: 389 execution, 448 bus: 448 clocks"), std::string::npos)
      << text;
  EXPECT_NE(text.find("8086 at 8.00 MHz:\n  plane 0: 371 execution, 276 bus: 371 clocks"), std::string::npos)
      << text;
  EXPECT_NE(text.find("80286 at 12.00 MHz:\n"), std::string::npos) << text;
  EXPECT_NE(text.find("waits for the retrace (1 refresh a frame)"), std::string::npos) << text;
}

}  // namespace
