#include "tests/x86core/real_mode_core.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "tests/x86core/gush_call.h"

namespace {

// A gush assembled by hand, byte by byte, so that the harness is proved on
// code whose every effect is known before the view compiler is involved.
struct HandGush {
  std::vector<uint8_t> bytes;
  size_t plane = 0;

  HandGush() : bytes(13, 0) { bytes[0] = 4; }

  void start_plane() {
    const uint16_t displacement = static_cast<uint16_t>(bytes.size() - (3 * plane + 4));
    bytes[1 + 3 * plane] = 0xE9;
    bytes[2 + 3 * plane] = static_cast<uint8_t>(displacement & 0xFF);
    bytes[3 + 3 * plane] = static_cast<uint8_t>(displacement >> 8);
    ++plane;
  }
  void emit(std::initializer_list<uint8_t> code) { bytes.insert(bytes.end(), code); }
};

// Plane 0: ADD DI,1; MOV AL,[SI+0203]; STOSB; ADD DI,0100; MOV AL,[SI+2010];
//          MOV AH,[SI+2011]; STOSW; RETF
// Plane 1: RETF
// Plane 2: MOV AL,[SI+FEFF]; STOSB; RETF
// Plane 3: ADD DI,79; MOV AL,[SI+0000]; MOV AH,[SI+0001]; STOSW; RETF
std::vector<uint8_t> hand_gush() {
  HandGush g;
  g.start_plane();
  g.emit({0x83, 0xC7, 0x01, 0x8A, 0x84, 0x03, 0x02, 0xAA, 0x81, 0xC7, 0x00, 0x01});
  g.emit({0x8A, 0x84, 0x10, 0x20, 0x8A, 0xA4, 0x11, 0x20, 0xAB, 0xCB});
  g.start_plane();
  g.emit({0xCB});
  g.start_plane();
  g.emit({0x8A, 0x84, 0xFF, 0xFE, 0xAA, 0xCB});
  g.start_plane();
  g.emit({0x83, 0xC7, 0x4F, 0x8A, 0x84, 0x00, 0x00, 0x8A, 0xA4, 0x01, 0x00, 0xAB, 0xCB});
  return g.bytes;
}

constexpr uint16_t kLoadOffset = 0x0321;
constexpr uint64_t kInstructionBound = 64;

struct Store {
  uint16_t from_di0;  // destination, counted from DI0
  uint16_t from_si;   // source, counted from SI
};

struct HandCase {
  const char* name;
  GushCall call;
  std::vector<Store> stores;
  uint16_t di_advance;
};

class HandGushTest : public testing::TestWithParam<HandCase> {};

TEST_P(HandGushTest, StoresWhatItsCodeSaysAndKeepsTheContract) {
  const HandCase& c = GetParam();
  RealModeCore core;
  ASSERT_TRUE(core.ok()) << core.error();
  const std::vector<uint8_t> gush = hand_gush();
  load_gush(&core, gush.data(), gush.size(), kLoadOffset);

  const GushCallOutcome outcome = call_gush_entry(&core, kLoadOffset, c.call, kInstructionBound);

  std::vector<uint8_t> want(kWindowSize, kBackground);
  for (const Store& s : c.stores) {
    want[static_cast<uint16_t>(c.call.di + s.from_di0)] =
        map_pattern_byte(static_cast<uint16_t>(c.call.si + s.from_si));
  }
  EXPECT_TRUE(same_window(outcome.screen, want));
  EXPECT_TRUE(kept_contract(gush_call_registers(kLoadOffset, c.call), outcome.result,
                            static_cast<uint16_t>(c.call.di + c.di_advance)));
  EXPECT_EQ(outcome.result.bytes_in_watched, c.stores.size());
}

INSTANTIATE_TEST_SUITE_P(
    Entries, HandGushTest,
    testing::Values(
        HandCase{"PlaneZero", {0, 0, 0}, {{1, 0x0203}, {0x102, 0x2010}, {0x103, 0x2011}}, 0x104},
        HandCase{"TurnedAndShifted",
                 {0, 255, 0x1234},
                 {{1, 0x0203}, {0x102, 0x2010}, {0x103, 0x2011}},
                 0x104},
        HandCase{"SkipWrapsDi", {0, 7, 0xFF00}, {{1, 0x0203}, {0x102, 0x2010}, {0x103, 0x2011}}, 0x104},
        HandCase{"EmptyPlane", {1, 0x4321, 0x0765}, {}, 0},
        HandCase{"LastCell", {2, 0, 0x0100}, {{0, 0xFEFF}}, 1},
        HandCase{"SourceWraps", {2, 0x0200, 0x0100}, {{0, 0xFEFF}}, 1},
        HandCase{"WordBelowSegmentEnd", {3, 0x0033, 0xFFA0}, {{79, 0}, {80, 1}}, 81}),
    [](const testing::TestParamInfo<HandCase>& case_info) { return std::string(case_info.param.name); });

// The checks must fail on code that breaks the contract; each of these
// plane codes breaks one rule.
struct BrokenCase {
  const char* name;
  std::vector<uint8_t> plane_code;
  bool returns;
  const char* complaint;  // part of the failure message
};

class BrokenGushTest : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenGushTest, IsCaught) {
  const BrokenCase& c = GetParam();
  HandGush g;
  for (int plane = 0; plane < 4; ++plane) {
    g.start_plane();
    if (plane == 0)
      g.bytes.insert(g.bytes.end(), c.plane_code.begin(), c.plane_code.end());
    else
      g.emit({0xCB});
  }
  RealModeCore core;
  ASSERT_TRUE(core.ok()) << core.error();
  load_gush(&core, g.bytes.data(), g.bytes.size(), kLoadOffset);
  const GushCall call{0, 0x0040, 0x0200};

  const GushCallOutcome outcome = call_gush_entry(&core, kLoadOffset, call, kInstructionBound);

  EXPECT_EQ(outcome.result.returned, c.returns);
  const testing::AssertionResult verdict =
      kept_contract(gush_call_registers(kLoadOffset, call), outcome.result, call.di);
  ASSERT_FALSE(verdict);
  EXPECT_NE(std::string(verdict.message()).find(c.complaint), std::string::npos) << verdict.message();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenGushTest,
    testing::Values(BrokenCase{"Loops", {0xEB, 0xFE}, false, "did not come back"},
                    BrokenCase{"NearReturn", {0xC3}, false, "did not come back"},
                    BrokenCase{"MovesSi", {0x46, 0xCB}, true, "SI is"},
                    BrokenCase{"KeepsAWord", {0x50, 0xCB}, false, "did not come back"},
                    BrokenCase{"SetsDirection", {0xFD, 0xCB}, true, "direction"},
                    BrokenCase{"StoresIntoTheMap", {0xA2, 0x10, 0x00, 0xCB}, true, "stored outside ES"},
                    BrokenCase{"MovesDi", {0x47, 0xCB}, true, "DI is"}),
    [](const testing::TestParamInfo<BrokenCase>& case_info) { return std::string(case_info.param.name); });

// The 8086 wraps a word store at ES:FFFF to ES:0000; this core, like the
// later processors in real mode, does not keep it in the segment. The gush
// tests therefore choose their wrapping DI so that no word straddles the end.
TEST(RealModeCoreTest, WordStoreAtSegmentEndLeavesTheSegment) {
  RealModeCore core;
  ASSERT_TRUE(core.ok()) << core.error();
  HandGush g;
  g.start_plane();
  g.emit({0x8A, 0x84, 0x00, 0x00, 0x8A, 0xA4, 0x01, 0x00, 0xAB, 0xCB});
  for (int plane = 1; plane < 4; ++plane) {
    g.start_plane();
    g.emit({0xCB});
  }
  load_gush(&core, g.bytes.data(), g.bytes.size(), kLoadOffset);
  const GushCall call{0, 0, 0xFFFF};

  const GushCallOutcome outcome = call_gush_entry(&core, kLoadOffset, call, kInstructionBound);

  EXPECT_TRUE(outcome.result.returned);
  EXPECT_EQ(outcome.result.bytes_in_watched, 1u);
  EXPECT_EQ(outcome.result.bytes_outside, 1u);
  EXPECT_EQ(outcome.result.first_outside, linear_address(kScreenSegment, 0) + kWindowSize);
  EXPECT_EQ(outcome.screen[0xFFFF], map_pattern_byte(0));
  EXPECT_EQ(outcome.screen[0], kBackground);
}

}  // namespace
