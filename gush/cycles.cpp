#include "gush/cycles.h"

#include "gush/format.h"
#include "gush/runner.h"

namespace {

constexpr CpuSpec kCpus[kCpuCount] = {
    {"8088", 4772727, false, 4},
    {"8086", 8000000, true, 4},
    {"80286", 12000000, true, 2},
};

int index_of(Cpu cpu) { return static_cast<int>(cpu); }

// Execution clocks of the gush's forms, indexed by GushOp, then by Cpu.
constexpr uint32_t kFormClocks[kGushOpCount][kCpuCount] = {
    {4, 4, 3},     // ADD DI,imm8
    {4, 4, 3},     // ADD DI,imm16
    {17, 17, 5},   // MOV AL,[SI+D]
    {17, 17, 5},   // MOV AH,[SI+D]
    {15, 11, 3},   // STOSW
    {11, 11, 3},   // STOSB
    {34, 32, 15},  // RETF
};
constexpr uint32_t kJumpNearClocks[kCpuCount] = {15, 15, 7};
constexpr int kJumpNearSize = 3;

// 8086: 37 + EA, EA 6 for a direct address and 2 for the CS: override; the
// 8088 adds 4 for each of its four word transfers; the 80286 takes 16.
constexpr uint32_t kFarCallClocks[kCpuCount] = {61, 45, 16};

// A conditional jump that falls through: 4 / 4 / 3.
constexpr uint16_t kJumpNotTakenClocks[kCpuCount] = {4, 4, 3};

// The animation's path through display/planet.asm for one frame, when no
// key is waiting, the spin is not paused and the waiting page is known to
// be shown: the main loop, draw_frame with its plane loop, hand_over and
// take_keys, and note_time six times (after each plane and twice in
// hand_over). Every instruction of those routines stands here in the
// order of the assembly, the ones off the path with no executions; a test
// holds the sizes and mnemonics to the assembler's listing.
constexpr DisplayStep kDisplaySteps[] = {
    {"animate", "XOR BL,BL", 2, {3, 3, 2}, 0, 0, 1, 0},
    {"animate", "MOV BH,[mem]", 4, {14, 14, 5}, 0, 1, 1, 0},
    {"animate", "CALL near", 3, {23, 19, 7}, 1, 0, 1, 0},
    {"animate", "CALL near", 3, {23, 19, 7}, 1, 0, 1, 0},
    {"animate", "CALL near", 3, {23, 19, 7}, 1, 0, 1, 0},
    {"animate", "MOV AL,[mem]", 3, {10, 10, 5}, 0, 1, 1, 0},
    {"animate", "CMP byte [mem],imm8", 5, {16, 16, 6}, 0, 1, 1, 0},
    {"animate", "JNE", 2, {16, 16, 7}, 0, 0, 1, 0},
    {"animate", "NEG AL", 2, {3, 3, 2}, 0, 0, 0, 0},
    {"animate", "ADD [mem],AL", 4, {22, 22, 7}, 0, 2, 1, 0},
    {"animate", "JMP short", 2, {15, 15, 7}, 0, 0, 1, 0},

    {"draw_frame", "PUSH DS", 1, {14, 10, 3}, 1, 0, 1, 0},
    {"draw_frame", "PUSH ES", 1, {14, 10, 3}, 1, 0, 1, 0},
    {"draw_frame", "PUSH BP", 1, {15, 11, 3}, 1, 0, 1, 0},
    {"draw_frame", "MOV BP,[mem]", 4, {18, 14, 5}, 1, 0, 1, 0},
    {"draw_frame", "ADD BP,BX", 2, {3, 3, 2}, 0, 0, 1, 0},
    {"draw_frame", "MOV SI,[mem]", 4, {18, 14, 5}, 1, 0, 1, 0},
    {"draw_frame", "MOV word [mem],imm16", 6, {20, 16, 3}, 1, 0, 1, 0},
    {"draw_frame", "MOV AX,imm16", 3, {4, 4, 2}, 0, 0, 1, 0},
    {"draw_frame", "MOV ES,AX", 2, {2, 2, 2}, 0, 0, 1, 0},
    {"draw_frame", "MOV AX,[mem]", 3, {14, 10, 5}, 1, 0, 1, 0},
    {"draw_frame", "MOV DS,AX", 2, {2, 2, 2}, 0, 0, 1, 0},
    {"draw_frame", "MOV DX,imm16", 3, {4, 4, 2}, 0, 0, 1, 0},
    {"draw_frame", "MOV AL,imm8", 2, {4, 4, 2}, 0, 0, 1, 0},
    {"draw_frame", "OUT DX,AL", 1, {8, 8, 3}, 0, 1, 1, 0},
    {"draw_frame", "INC DX", 1, {2, 2, 2}, 0, 0, 1, 0},
    {"draw_frame", "MOV BL,imm8", 2, {4, 4, 2}, 0, 0, 1, 0},
    {"draw_frame", "CLD", 1, {2, 2, 2}, 0, 0, 1, 0},
    // the plane loop, four times
    {"draw_frame", "MOV AL,BL", 2, {2, 2, 2}, 0, 0, 4, 0},
    {"draw_frame", "OUT DX,AL", 1, {8, 8, 3}, 0, 1, 4, 0},
    {"draw_frame", "MOV DI,BP", 2, {2, 2, 2}, 0, 0, 4, 0},
    {"draw_frame", "CALL FAR [CS:mem]", 5, {61, 45, 16}, 4, 0, 4, 0},
    {"draw_frame", "ADD word [CS:mem],imm8", 6, {33, 25, 7}, 2, 0, 4, 0},
    {"draw_frame", "CALL near", 3, {23, 19, 7}, 1, 0, 4, 0},
    {"draw_frame", "SHL BL,1", 2, {2, 2, 2}, 0, 0, 4, 0},
    {"draw_frame", "CMP BL,imm8", 3, {4, 4, 3}, 0, 0, 4, 0},
    {"draw_frame", "JB", 2, {16, 16, 7}, 0, 0, 3, 1},
    {"draw_frame", "POP BP", 1, {12, 8, 5}, 1, 0, 1, 0},
    {"draw_frame", "POP ES", 1, {12, 8, 5}, 1, 0, 1, 0},
    {"draw_frame", "POP DS", 1, {12, 8, 5}, 1, 0, 1, 0},
    {"draw_frame", "RET", 1, {20, 16, 11}, 1, 0, 1, 0},

    {"note_time", "MOV AL,imm8", 2, {4, 4, 2}, 0, 0, 6, 0},
    {"note_time", "OUT imm8,AL", 2, {10, 10, 3}, 0, 1, 6, 0},
    {"note_time", "IN AL,imm8", 2, {10, 10, 5}, 0, 1, 6, 0},
    {"note_time", "MOV AH,AL", 2, {2, 2, 2}, 0, 0, 6, 0},
    {"note_time", "IN AL,imm8", 2, {10, 10, 5}, 0, 1, 6, 0},
    {"note_time", "XCHG AL,AH", 2, {4, 4, 3}, 0, 0, 6, 0},
    {"note_time", "MOV CX,[CS:mem]", 5, {20, 16, 5}, 1, 0, 6, 0},
    {"note_time", "MOV [CS:mem],AX", 4, {16, 12, 3}, 1, 0, 6, 0},
    {"note_time", "SUB CX,AX", 2, {3, 3, 2}, 0, 0, 6, 0},
    {"note_time", "ADD [CS:mem],CX", 5, {32, 24, 7}, 2, 0, 6, 0},
    {"note_time", "JNC", 2, {16, 16, 7}, 0, 0, 6, 0},
    {"note_time", "MOV word [CS:mem],imm16", 7, {20, 16, 3}, 1, 0, 0, 0},
    {"note_time", "RET", 1, {20, 16, 11}, 1, 0, 6, 0},

    {"hand_over", "MOV AL,[mem]", 3, {10, 10, 5}, 0, 1, 1, 0},
    {"hand_over", "CMP AL,imm8", 2, {4, 4, 3}, 0, 0, 1, 0},
    {"hand_over", "JE", 2, {16, 16, 7}, 0, 0, 0, 1},
    {"hand_over", "CALL near", 3, {23, 19, 7}, 1, 0, 1, 0},
    {"hand_over", "CMP word [mem],imm16", 6, {20, 16, 6}, 1, 0, 1, 0},
    {"hand_over", "JAE", 2, {16, 16, 7}, 0, 0, 1, 0},
    {"hand_over", "CALL near", 3, {23, 19, 7}, 1, 0, 0, 0},
    {"hand_over", "MOV AL,[mem]", 3, {10, 10, 5}, 0, 1, 1, 0},
    {"hand_over", "MOV [mem],AL", 3, {10, 10, 3}, 0, 1, 1, 0},
    {"hand_over", "MOV DX,imm16", 3, {4, 4, 2}, 0, 0, 1, 0},
    {"hand_over", "MOV AL,imm8", 2, {4, 4, 2}, 0, 0, 1, 0},
    {"hand_over", "MOV AH,[mem]", 4, {14, 14, 5}, 0, 1, 1, 0},
    {"hand_over", "OUT DX,AX", 1, {12, 8, 3}, 1, 0, 1, 0},
    {"hand_over", "MOV [mem],AH", 4, {15, 15, 3}, 0, 1, 1, 0},
    {"hand_over", "CALL near", 3, {23, 19, 7}, 1, 0, 1, 0},
    {"hand_over", "MOV word [mem],imm16", 6, {20, 16, 3}, 1, 0, 1, 0},
    {"hand_over", "MOV AL,imm8", 2, {4, 4, 2}, 0, 0, 1, 0},
    {"hand_over", "XOR AL,[mem]", 4, {15, 15, 7}, 0, 1, 1, 0},
    {"hand_over", "XOR AL,[mem]", 4, {15, 15, 7}, 0, 1, 1, 0},
    {"hand_over", "MOV [mem],AL", 3, {10, 10, 3}, 0, 1, 1, 0},
    {"hand_over", "RET", 1, {20, 16, 11}, 1, 0, 1, 0},

    {"take_keys", "PUSH DS", 1, {14, 10, 3}, 1, 0, 1, 0},
    {"take_keys", "MOV AX,imm16", 3, {4, 4, 2}, 0, 0, 1, 0},
    {"take_keys", "MOV DS,AX", 2, {2, 2, 2}, 0, 0, 1, 0},
    {"take_keys", "MOV AX,[mem]", 3, {14, 10, 5}, 1, 0, 1, 0},
    {"take_keys", "CMP AX,[mem]", 4, {19, 15, 6}, 1, 0, 1, 0},
    {"take_keys", "POP DS", 1, {12, 8, 5}, 1, 0, 1, 0},
    {"take_keys", "JNE", 2, {16, 16, 7}, 0, 0, 0, 1},
    {"take_keys", "CMP byte [mem],imm8", 5, {16, 16, 6}, 0, 1, 1, 0},
    {"take_keys", "JNE", 2, {16, 16, 7}, 0, 0, 0, 1},
    {"take_keys", "RET", 1, {20, 16, 11}, 1, 0, 1, 0},
    {"take_keys", "MOV AH,imm8", 2, {4, 4, 2}, 0, 0, 0, 0},
    {"take_keys", "INT imm8", 2, {71, 51, 23}, 5, 0, 0, 0},
    {"take_keys", "CALL near", 3, {23, 19, 7}, 1, 0, 0, 0},
    {"take_keys", "JMP short", 2, {15, 15, 7}, 0, 0, 0, 0},
};

// Bus cycles to fetch n instruction bytes from offset start.
uint32_t fetch_cycles(const CpuSpec& machine, uint32_t start, uint32_t n) {
  if (n == 0)
    return 0;
  if (!machine.word_bus)
    return n;
  return (start + n - 1) / 2 - start / 2 + 1;
}

// Bus cycles to move a word at an address of the given parity.
uint32_t word_cycles(const CpuSpec& machine, bool odd) { return !machine.word_bus || odd ? 2 : 1; }

}  // namespace

const CpuSpec& cpu_spec(Cpu cpu) { return kCpus[index_of(cpu)]; }

Clocks cost_plane(const Gush& gush, int plane, Cpu cpu, uint16_t di0) {
  const CpuSpec& machine = cpu_spec(cpu);
  const int c = index_of(cpu);
  const GushPlaneCode& code = gush.planes[plane];
  uint32_t execution = kJumpNearClocks[c];
  uint32_t cycles = fetch_cycles(machine, entry_offset(plane), kJumpNearSize) +
                    fetch_cycles(machine, code.start, code.length);
  uint16_t di = di0;
  for (const GushInstruction& instruction : code.code) {
    execution += kFormClocks[static_cast<int>(instruction.op)][c];
    switch (instruction.op) {
      case GushOp::kAddDi8:
      case GushOp::kAddDi16: di = static_cast<uint16_t>(di + instruction.operand); break;
      case GushOp::kMovAl:
      case GushOp::kMovAh: cycles += 1; break;
      case GushOp::kStosb:
        cycles += 1;
        di = static_cast<uint16_t>(di + 1);
        break;
      case GushOp::kStosw:
        cycles += word_cycles(machine, di & 1);
        di = static_cast<uint16_t>(di + 2);
        break;
      case GushOp::kRetf:
        cycles += 2 * word_cycles(machine, false);  // IP and CS from an even stack
        break;
    }
  }
  return {execution, cycles * machine.clocks_per_bus_cycle};
}

Clocks display_work(Cpu cpu) {
  const CpuSpec& machine = cpu_spec(cpu);
  const int c = index_of(cpu);
  uint32_t execution = 0;
  uint32_t code_bytes = 0;
  uint32_t data_cycles = 0;
  for (const DisplayStep& step : kDisplaySteps) {
    execution += uint32_t{step.clocks[c]} * step.times + uint32_t{kJumpNotTakenClocks[c]} * step.not_taken;
    code_bytes += step.size * (uint32_t{step.times} + step.not_taken);
    data_cycles += (step.words * word_cycles(machine, false) + step.bytes) * uint32_t{step.times};
  }
  // The display's code is not followed byte by byte: on a word bus, half a
  // cycle a byte, rounded up.
  uint32_t code_cycles = machine.word_bus ? (code_bytes + 1) / 2 : code_bytes;
  return {execution, (code_cycles + data_cycles) * machine.clocks_per_bus_cycle};
}

uint32_t far_call_clocks(Cpu cpu) { return kFarCallClocks[index_of(cpu)]; }

std::span<const DisplayStep> display_steps() { return kDisplaySteps; }

double refresh_hz() { return static_cast<double>(kDotClockHz) / kDotsPerRefresh; }

FrameEstimate estimate_frame(const Gush& gush, Cpu cpu) {
  const CpuSpec& machine = cpu_spec(cpu);
  FrameEstimate estimate = {};
  uint16_t di0 = centred_box_offset(gush.radius);
  for (int plane = 0; plane < kGushPlanes; ++plane)
    estimate.gush_clocks += cost_plane(gush, plane, cpu, di0).cost();
  estimate.frame_clocks = estimate.gush_clocks + display_work(cpu).cost();
  estimate.frame_ms = 1000.0 * estimate.frame_clocks / machine.clock_hz;
  estimate.free_fps = static_cast<double>(machine.clock_hz) / estimate.frame_clocks;
  estimate.shown_fps = estimate.free_fps < refresh_hz() ? estimate.free_fps : refresh_hz();
  // Whole refreshes: ceil(frame time / refresh time), in integers.
  uint64_t dots = static_cast<uint64_t>(estimate.frame_clocks) * kDotClockHz;
  uint64_t per_refresh = kDotsPerRefresh * machine.clock_hz;
  estimate.waited_refreshes = static_cast<uint32_t>((dots + per_refresh - 1) / per_refresh);
  estimate.waited_fps = refresh_hz() / estimate.waited_refreshes;
  return estimate;
}

uint32_t frame_instructions(const Gush& gush) {
  uint32_t count = 0;
  for (const GushPlaneCode& code : gush.planes)
    count += 1 + static_cast<uint32_t>(code.code.size());
  for (const DisplayStep& step : kDisplaySteps)
    count += uint32_t{step.times} + step.not_taken;
  return count;
}
