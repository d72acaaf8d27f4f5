// The clock estimate held to the cost model's figures: the gush's forms as
// cost_plane counts them, and the display's own forms as its table in
// planetview/cycles.cpp gives them.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gush/cycles.h"
#include "gush/format.h"
#include "gush/reader.h"
#include "gush/runner.h"
#include "tests/x86core/clock_estimate.h"
#include "viewgen/gush_maker.h"

namespace {

constexpr Cpu kCpus[] = {Cpu::k8088, Cpu::k8086, Cpu::k80286};

TEST(ClockEstimateTest, GushPlanesTakeTheModelsExecutionClocksAndReads) {
  for (int radius : {4, 32, 64}) {
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(make_gush(view_parameters(radius, 30, -45), &file, &error)) << error;
    Gush gush;
    GushFault fault;
    ASSERT_TRUE(read_gush(file.data(), file.size(), &gush, &fault)) << fault.message;
    for (Cpu cpu : kCpus) {
      for (int plane = 0; plane < kGushPlanes; ++plane) {
        SCOPED_TRACE("radius " + std::to_string(radius) + ", " + cpu_spec(cpu).name + ", plane " +
                     std::to_string(plane));
        uint32_t execution = estimate_instruction(&file[entry_offset(plane)], 3, cpu).execution;
        uint32_t read_bytes = 0, read_words = 0, moves = 0;
        for (const GushInstruction& instruction : gush.planes[plane].code) {
          const InstructionClocks clocks =
              estimate_instruction(&file[instruction.offset],
                                   static_cast<int>(kGushOpSize[static_cast<int>(instruction.op)]), cpu);
          EXPECT_TRUE(clocks.known) << describe_instruction(instruction);
          execution += clocks.execution;
          read_bytes += clocks.read_bytes;
          read_words += clocks.read_words;
          if (instruction.op == GushOp::kMovAl || instruction.op == GushOp::kMovAh)
            ++moves;
        }
        const uint16_t di0 = centred_box_offset(radius);
        EXPECT_EQ(execution, cost_plane(gush, plane, cpu, di0).execution);
        EXPECT_EQ(read_bytes, moves) << "each MOV reads its map byte";
        EXPECT_EQ(read_words, 2u) << "the RETF pops IP and CS";
      }
    }
  }
}

struct Form {
  const char* text;
  std::vector<uint8_t> bytes;
  uint32_t clocks[3];  // 8088, 8086, 80286; a jump's when not taken
  uint32_t taken[3];   // a jump's when taken
};

// A few of the display's forms, as planetview/cycles.cpp gives them.
const Form kForms[] = {
    {"CALL FAR [CS:mem]", {0x2E, 0xFF, 0x1E, 0x20, 0x0B}, {61, 45, 16}, {61, 45, 16}},
    {"ADD word [CS:mem],imm8", {0x2E, 0x83, 0x06, 0x20, 0x0B, 3}, {33, 25, 7}, {33, 25, 7}},
    {"ADD [CS:mem],CX", {0x2E, 0x01, 0x0E, 0x1C, 0x0B}, {32, 24, 7}, {32, 24, 7}},
    {"MOV CX,[CS:mem]", {0x2E, 0x8B, 0x0E, 0x1A, 0x0B}, {20, 16, 5}, {20, 16, 5}},
    {"MOV [CS:mem],AX", {0x2E, 0xA3, 0x1A, 0x0B}, {16, 12, 3}, {16, 12, 3}},
    {"CMP AX,[mem]", {0x3B, 0x06, 0x1C, 0x00}, {19, 15, 6}, {19, 15, 6}},
    {"CMP byte [mem],imm8", {0x80, 0x3E, 0x30, 0x0B, 0}, {16, 16, 6}, {16, 16, 6}},
    {"XOR AL,[mem]", {0x32, 0x06, 0x34, 0x0B}, {15, 15, 7}, {15, 15, 7}},
    {"MOV word [mem],imm16", {0xC7, 0x06, 0x1C, 0x0B, 0, 0}, {20, 16, 3}, {20, 16, 3}},
    {"OUT DX,AX", {0xEF}, {12, 8, 3}, {12, 8, 3}},
    {"IN AL,imm8", {0xE4, 0x40}, {10, 10, 5}, {10, 10, 5}},
    {"PUSH DS", {0x1E}, {14, 10, 3}, {14, 10, 3}},
    {"POP BP", {0x5D}, {12, 8, 5}, {12, 8, 5}},
    {"RET", {0xC3}, {20, 16, 11}, {20, 16, 11}},
    {"JB", {0x72, 0xF0}, {4, 4, 3}, {16, 16, 7}},
    {"JMP short", {0xEB, 0xF0}, {15, 15, 7}, {15, 15, 7}},
};

TEST(ClockEstimateTest, DisplayFormsTakeTheModelsClocks) {
  for (const Form& form : kForms) {
    for (int c = 0; c < 3; ++c) {
      SCOPED_TRACE(std::string(form.text) + " on the " + cpu_spec(kCpus[c]).name);
      const InstructionClocks clocks =
          estimate_instruction(form.bytes.data(), static_cast<int>(form.bytes.size()), kCpus[c]);
      EXPECT_TRUE(clocks.known);
      EXPECT_EQ(clocks.execution, form.clocks[c]);
      EXPECT_EQ(clocks.execution + clocks.taken_extra, form.taken[c]);
    }
  }
}

}  // namespace
