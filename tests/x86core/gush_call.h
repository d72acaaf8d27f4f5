// Calls gush entries on the real-mode core exactly as a display program
// does: the gush loaded at a segment and an offset other than 0, DS:SI on a
// map of 512-byte rows, ES:DI on a destination filled with a background
// byte, the direction flag clear, a far return address on the stack and
// every other register set to a value of its own, so that a register the
// gush must keep shows when it is touched.
//
// The map is not a planet: each of its bytes depends on its own offset, so
// that a read from a wrong address brings a wrong byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "tests/x86core/real_mode_core.h"

// The windows of CS, DS, ES and SS do not overlap. The segment after ES is
// left free: a word store at ES:FFFF lands there on this core (see
// real_mode_core_test.cpp), and a stray store must not hit the stack.
constexpr uint16_t kGushSegment = 0x1000;
constexpr uint16_t kMapSegment = 0x2000;
constexpr uint16_t kScreenSegment = 0x3000;
constexpr uint16_t kStackSegment = 0x5000;
constexpr uint16_t kStackTop = 0xFE72;

constexpr uint32_t kWindowSize = 0x10000;
constexpr uint8_t kBackground = 0xC3;

// The byte at offset `offset` of the map segment.
uint8_t map_pattern_byte(uint32_t offset);
// Fills kWindowSize bytes.
void fill_map_pattern(uint8_t* segment);

struct GushCall {
  int entry;  // 0..3
  uint16_t si;
  uint16_t di;  // DI0
};

// The registers at the far call of entry call.entry of a gush loaded at
// kGushSegment:load_offset.
RealModeRegisters gush_call_registers(uint16_t load_offset, const GushCall& call);

// Writes the gush at kGushSegment:load_offset and the map pattern into
// kMapSegment of a fresh core.
// Requires: load_offset + size <= kWindowSize.
void load_gush(RealModeCore* core, const uint8_t* gush, size_t size, uint16_t load_offset);

struct GushCallOutcome {
  FarCallResult result;
  std::vector<uint8_t> screen;  // the kWindowSize bytes of ES after the call
};

// Fills ES with kBackground, makes the call and reads ES back.
GushCallOutcome call_gush_entry(RealModeCore* core, uint16_t load_offset, const GushCall& call,
                                uint64_t max_instructions);

// Success when the call came back through its far return and left every
// register that the calling contract keeps as it was, wrote nothing outside
// ES, and moved DI to expected_di.
testing::AssertionResult kept_contract(const RealModeRegisters& before, const FarCallResult& result,
                                       uint16_t expected_di);

// Success when the two kWindowSize-byte windows agree; otherwise names the
// first offset where they part.
testing::AssertionResult same_window(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want);
