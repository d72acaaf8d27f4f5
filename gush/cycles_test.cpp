#include "gush/cycles.h"

#include <gtest/gtest.h>

#include "gush/format.h"
#include "gush/runner.h"
#include "testing/gush_builder.h"
#include "testing/gushes.h"

namespace {

struct Expected {
  uint32_t execution, bus, cost;
};

void expect_plane(const Gush& gush, int plane, uint16_t di0, const Expected (&by_cpu)[kCpuCount]) {
  for (int c = 0; c < kCpuCount; ++c) {
    Cpu cpu = static_cast<Cpu>(c);
    Clocks clocks = cost_plane(gush, plane, cpu, di0);
    const char* name = cpu_spec(cpu).name;
    EXPECT_EQ(clocks.execution, by_cpu[c].execution) << name << " plane " << plane;
    EXPECT_EQ(clocks.bus, by_cpu[c].bus) << name << " plane " << plane;
    EXPECT_EQ(clocks.cost(), by_cpu[c].cost) << name << " plane " << plane;
  }
}

// Plane 0 is one pair, MOV AL, MOV AH, STOSW, RETF: offsets 13..22; planes
// 1, 2 and 3 are lone RETFs at 23, 24 and 25.
Gush pair_gush() {
  PlaneBuilder pair;
  pair.mov_al(0).mov_ah(1).stosw().retf();
  PlaneBuilder lone;
  lone.retf();
  return decode(build_gush(4, {pair.bytes(), lone.bytes(), lone.bytes(), lone.bytes()}));
}

TEST(CostPlaneTest, OnePairByHand) {
  Gush gush = pair_gush();
  // Execution: JMP + MOV + MOV + STOSW + RETF = 15+17+17+15+34, 15+17+17+11+32,
  // 7+5+5+3+15. The 8088 moves 3 + 10 code bytes, 2 map bytes, the word
  // written and the 4 bytes popped: 21 cycles. The 8086 fetches the jump at
  // 1..3 as 2 words and the code at 13..22 as 6, then 2 + 1 + 2 data cycles.
  expect_plane(gush, 0, 0, {{98, 84, 98}, {92, 52, 92}, {35, 26, 35}});
  // The word written at an odd DI takes one more cycle on the word buses.
  expect_plane(gush, 0, 1, {{98, 84, 98}, {92, 56, 92}, {35, 28, 35}});
  // Plane 1: JMP + RETF; 3 + 1 bytes and 4 popped on the 8088; the jump at
  // 4..6 (2 words), the RETF (1 word) and 2 words popped on the others.
  expect_plane(gush, 1, 0, {{49, 32, 49}, {47, 20, 47}, {22, 10, 22}});
}

TEST(CostPlaneTest, LongStepsMakeThe8088WaitForItsBus) {
  PlaneBuilder steps;
  steps.add_di(200).mov_al(0).stosb().add_di(300).mov_al(1).stosb().retf();
  PlaneBuilder lone;
  lone.retf();
  Gush gush = decode(build_gush(4, {steps.bytes(), lone.bytes(), lone.bytes(), lone.bytes()}));
  ASSERT_EQ(gush.planes[0].length, 19);
  // Execution: JMP + 2 x (ADD + MOV + STOSB) + RETF. The 8088 moves 3 + 19
  // code bytes and 8 of data, 30 cycles, more than it executes; the 8086
  // fetches 2 + 10 words (13..31) and moves 6.
  expect_plane(gush, 0, 7, {{113, 120, 120}, {111, 72, 111}, {44, 36, 44}});
}

// The radius-4 gush of the plain view: plane 0 holds eight short ADD DI,
// twelve MOVs, four STOSW and four STOSB in 81 bytes from offset 13. The
// display's DI0 is 96 * 80 + 39 = 7719, odd, and every pair row starts at an
// odd DI: 7719 + 1 + 1 + 79 + 1 + 78 = 7879, then 80 further each row.
TEST(CostPlaneTest, RadiusFourPlaneZeroByHand) {
  Gush gush = decode(view_gush(4, 0, 0));
  ASSERT_EQ(centred_box_offset(4), 7719);
  // 8088: 15 + 8*4 + 12*17 + 4*15 + 4*11 + 34 = 389 executed; 3 + 81 code
  // bytes, 12 read, 4 + 8 written, 4 popped: 112 cycles, 448 clocks.
  // 8086: 15 + 32 + 204 + 44 + 44 + 32 = 371; 2 + 41 code words (13..93),
  // 12 + 4 + 4*2 + 2 data cycles: 69, 276 clocks. 80286: 7 + 24 + 60 + 12 +
  // 12 + 15 = 130 against 69 cycles of 2 clocks.
  expect_plane(gush, 0, centred_box_offset(4), {{389, 448, 448}, {371, 276, 371}, {130, 138, 138}});
}

// On the 8088 nothing depends on DI: each plane's figures follow from its
// counts alone, which gives a second way to the same sums.
void expect_8088_sums(const Gush& gush) {
  const uint32_t form_clocks[kGushOpCount] = {4, 4, 17, 17, 15, 11, 34};
  for (int plane = 0; plane < kGushPlanes; ++plane) {
    GushPlaneCounts counts = count_plane_forms(gush.planes[plane]);
    uint32_t execution = 15;
    for (int form = 0; form < kGushOpCount; ++form)
      execution += counts.forms[form] * form_clocks[form];
    uint32_t bytes = 3 + gush.planes[plane].length + counts.pixels +
                     counts.forms[static_cast<int>(GushOp::kStosw)] * 2 +
                     counts.forms[static_cast<int>(GushOp::kStosb)] + 4;
    Clocks clocks = cost_plane(gush, plane, Cpu::k8088, centred_box_offset(gush.radius));
    EXPECT_EQ(clocks.execution, execution) << "plane " << plane;
    EXPECT_EQ(clocks.bus, 4 * bytes) << "plane " << plane;
  }
}

TEST(CostPlaneTest, WholeGushesAgreeWithTheirCounts) {
  expect_8088_sums(decode(view_gush(4, 0, 0)));
  expect_8088_sums(decode(view_gush(64, 0, 0)));
  expect_8088_sums(decode(view_gush(64, 30, -45)));
}

// A STOSW at an odd DI takes two cycles of the 8086's bus, so moving DI0 by
// one turns every aligned STOSW into an odd one and back: the bus clocks of
// DI0 and DI0 + 1 add up to twice those of all-aligned words plus 4 a STOSW.
TEST(CostPlaneTest, EveryStoswPaysForAnOddDi) {
  Gush gush = decode(view_gush(64, 0, 0));
  ASSERT_EQ(centred_box_offset(64), 2904);
  for (int plane = 0; plane < kGushPlanes; ++plane) {
    const GushPlaneCode& code = gush.planes[plane];
    GushPlaneCounts counts = count_plane_forms(code);
    uint32_t stosw = counts.forms[static_cast<int>(GushOp::kStosw)];
    uint32_t jump_words = 2;  // three bytes always touch two words
    uint32_t code_words = (uint32_t{code.start} + code.length - 1) / 2 - code.start / 2 + 1;
    uint32_t aligned = 4 * (jump_words + code_words + counts.pixels +
                            counts.forms[static_cast<int>(GushOp::kStosb)] + stosw + 2);
    uint32_t even = cost_plane(gush, plane, Cpu::k8086, 2904).bus;
    uint32_t odd = cost_plane(gush, plane, Cpu::k8086, 2905).bus;
    EXPECT_GT(stosw, 0u);
    EXPECT_EQ(even + odd, 2 * aligned + 4 * stosw) << "plane " << plane;
  }
}

TEST(EstimateFrameTest, RadiusSixtyFourOnTheThreeMachines) {
  Gush gush = decode(view_gush(64, 0, 0));
  FrameEstimate slow = estimate_frame(gush, Cpu::k8088);
  // About 72 ms: 5.05 refreshes, so 6 when each frame waits for the retrace.
  EXPECT_NEAR(slow.frame_ms, 72.0, 1.5);
  EXPECT_EQ(slow.waited_refreshes, 6u);
  EXPECT_NEAR(slow.waited_fps, refresh_hz() / 6, 1e-9);
  EXPECT_DOUBLE_EQ(slow.shown_fps, slow.free_fps);
  EXPECT_EQ(slow.frame_clocks, slow.gush_clocks + display_work(Cpu::k8088).cost());

  FrameEstimate middle = estimate_frame(gush, Cpu::k8086);
  EXPECT_LT(middle.frame_ms, slow.frame_ms);
  EXPECT_EQ(middle.waited_refreshes, 3u);

  FrameEstimate fast = estimate_frame(gush, Cpu::k80286);
  EXPECT_GT(fast.free_fps, refresh_hz());
  EXPECT_DOUBLE_EQ(fast.shown_fps, refresh_hz());
  EXPECT_EQ(fast.waited_refreshes, 1u);
}

TEST(EstimateFrameTest, WholeRefreshesRoundUp) {
  // The lone-RETF gush costs next to nothing: one refresh, and the display
  // shows no more frames than the screen refreshes.
  PlaneBuilder lone;
  lone.mov_al(0).stosb().retf();
  Gush gush = decode(build_gush(4, {lone.bytes(), lone.bytes(), lone.bytes(), lone.bytes()}));
  for (int c = 0; c < kCpuCount; ++c) {
    FrameEstimate estimate = estimate_frame(gush, static_cast<Cpu>(c));
    EXPECT_EQ(estimate.waited_refreshes, 1u);
    EXPECT_DOUBLE_EQ(estimate.shown_fps, refresh_hz());
  }
  EXPECT_NEAR(refresh_hz(), 70.086, 0.001);
}

// The one-pair gush: each plane's jump and code (5 + 2 + 2 + 2) beside the
// display's own instructions, counted from its steps apart.
TEST(FrameInstructionsTest, TheEntriesCodesAndTheDisplaysWork) {
  uint32_t display = 0;
  for (const DisplayStep& step : display_steps())
    display += uint32_t{step.times} + step.not_taken;
  EXPECT_GT(display, 100u);
  EXPECT_EQ(frame_instructions(pair_gush()), 11 + display);
}

TEST(DisplayWorkTest, HoldsTheFourFarCalls) {
  const uint32_t far_call[kCpuCount] = {61, 45, 16};
  for (int c = 0; c < kCpuCount; ++c) {
    Cpu cpu = static_cast<Cpu>(c);
    EXPECT_EQ(far_call_clocks(cpu), far_call[c]);
    EXPECT_GT(display_work(cpu).execution, 4 * far_call[c]);
  }
}

}  // namespace
