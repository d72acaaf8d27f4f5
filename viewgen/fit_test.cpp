#include "viewgen/fit.h"

#include <gtest/gtest.h>

#include "testing/gushes.h"

namespace {

double shown_at(int radius, int phi, int theta, Cpu cpu) {
  return estimate_frame(decode(view_gush(radius, phi, theta)), cpu).shown_fps;
}

TEST(ParseFitTargetTest, MachineAndRate) {
  struct Case {
    const char* text;
    bool ok;
    Cpu cpu;
    int fps;
  };
  const Case kCases[] = {
      {"8088:35", true, Cpu::k8088, 35},
      {"8086:1", true, Cpu::k8086, 1},
      {"80286:70", true, Cpu::k80286, 70},
      {"8088:+7", true, Cpu::k8088, 7},
      {"8088:0", false, {}, 0},
      {"8088:71", false, {}, 0},
      {"8088:", false, {}, 0},
      {"8088", false, {}, 0},
      {":35", false, {}, 0},
      {"80386:35", false, {}, 0},
      {"8088:35.5", false, {}, 0},
      {"8088:35:1", false, {}, 0},
      {"8088 :35", false, {}, 0},
      {"8088:99999999999999999999", false, {}, 0},
      {"", false, {}, 0},
  };
  for (const Case& c : kCases) {
    FitTarget target;
    EXPECT_EQ(parse_fit_target(c.text, &target), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(target.cpu, c.cpu) << c.text;
      EXPECT_EQ(target.fps, c.fps) << c.text;
    }
  }
}

// The radius found shows the rate and the next one up does not, for a table
// of machines, rates and views; the figures come from gushes made apart.
TEST(FitRadiusTest, LargestRadiusThatReachesTheRate) {
  struct Case {
    Cpu cpu;
    int fps, phi, theta;
  };
  const Case kCases[] = {
      {Cpu::k8088, 35, 0, 0},       {Cpu::k8088, 20, 30, -45}, {Cpu::k8088, 1, 0, 0},
      {Cpu::k8086, 35, 20, 30},     {Cpu::k8086, 60, 0, 0},    {Cpu::k80286, 70, 90, 0},
      {Cpu::k80286, 50, -200, 100},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(cpu_spec(c.cpu).name) + ":" + std::to_string(c.fps) + " phi " +
                 std::to_string(c.phi) + " theta " + std::to_string(c.theta));
    Fit fit = fit_radius(c.phi, c.theta, {c.cpu, c.fps});
    ASSERT_TRUE(fit.reached);
    EXPECT_EQ(fit.radius % 4, 0);
    EXPECT_DOUBLE_EQ(fit.shown_fps, shown_at(fit.radius, c.phi, c.theta, c.cpu));
    EXPECT_GE(fit.shown_fps, c.fps);
    if (fit.radius < 64) {
      EXPECT_LT(shown_at(fit.radius + 4, c.phi, c.theta, c.cpu), c.fps);
    }
  }
}

// Even the 8088 draws the smallest planet a thousand times a second, so every
// rate the command line admits is reached at radius 4 or more, the refresh's
// 70.086 included; a rate past the refresh is reached by no radius.
TEST(FitRadiusTest, EveryAdmittedRateIsReachedAndNoneBeyondTheRefresh) {
  Fit full = fit_radius(0, 0, {Cpu::k8088, kMaxFitRate});
  EXPECT_TRUE(full.reached);
  EXPECT_GT(full.radius, 4);
  Fit past = fit_radius(30, -45, {Cpu::k8088, kMaxFitRate + 1});
  EXPECT_FALSE(past.reached);
  EXPECT_EQ(past.radius, 4);
  EXPECT_DOUBLE_EQ(past.shown_fps, refresh_hz());
}

}  // namespace
