// What a gush costs on the machines it is made for: an estimate, from the
// published instruction timings, of the clocks each plane code takes on an
// 8088 at 4.77 MHz, an 8086 at 8 MHz and an 80286 at 12 MHz, of the display's
// own work around the four far calls, and of the frames a second that gives
// on a 70 Hz VGA, with triple buffering and with a wait for the retrace after
// every frame.
//
// The model. A plane costs the larger of its execution clocks and its bus
// clocks. Execution clocks are those of the forms (8088 / 8086 / 80286):
// the entry's JMP near 15 / 15 / 7, ADD DI,imm8 and ADD DI,imm16 4 / 4 / 3,
// MOV AL and MOV AH,[SI+D] 17 / 17 / 5 (8 + EA, EA 9 for [SI+disp]), STOSB
// 11 / 11 / 3, STOSW 15 / 11 / 3, RETF 34 / 32 / 15. Bus clocks: the 8088
// moves one byte per 4 clocks, instruction bytes and data alike; the 8086
// one aligned word per 4 clocks, a word at an odd address taking two bus
// cycles and instruction bytes being fetched as aligned words; the 80286 the
// same at 2 clocks a bus cycle. No wait states; DRAM refresh, the prefetch
// queue's wasted fetches and the VGA's own memory timing are left out.
// Whether a STOSW is aligned depends on DI0, the offset of the box's first
// byte: the figures take the display's, (100 - R) * 80 + (160 - R) / 4 on
// a page whose start is even. The stack is word aligned.
#pragma once

#include <cstdint>
#include <span>

#include "gush/reader.h"

enum class Cpu { k8088, k8086, k80286 };
constexpr int kCpuCount = 3;

struct CpuSpec {
  const char* name;
  uint32_t clock_hz;
  bool word_bus;                  // 16 data lines, words fetched at even addresses
  uint32_t clocks_per_bus_cycle;  // one byte (8088) or one aligned word
};
const CpuSpec& cpu_spec(Cpu cpu);

// The VGA's 320 x 200 refresh: a 25.175 MHz dot clock, 800 x 449 dots a frame.
constexpr uint64_t kDotClockHz = 25175000;
constexpr uint64_t kDotsPerRefresh = 800 * 449;

struct Clocks {
  uint32_t execution = 0;
  uint32_t bus = 0;
  uint32_t cost() const { return execution > bus ? execution : bus; }
};

// Entry i's jump and plane code i of a well-formed gush, with DI starting at
// di0. Requires: plane 0..3.
Clocks cost_plane(const Gush& gush, int plane, Cpu cpu, uint16_t di0);

// The display's own work for one frame of the animation as it runs when no
// key is waiting and no retrace needs waiting for: the four far calls into
// the entries (CALL FAR [CS:mem], 61 / 45 / 16 clocks), the plane loop
// around them with its timer readings, the page hand-over and the key check.
Clocks display_work(Cpu cpu);

// The clocks of a far call in the form the display uses.
uint32_t far_call_clocks(Cpu cpu);

// One instruction of the display's routines that display_work counts, as
// the assembly has it: the routine's label, the instruction ("MOV BH,[mem]";
// its first word is the mnemonic), its size, its execution clocks (a
// conditional jump's when taken), the aligned words and the bytes it moves
// to or from memory or a port, how many times a frame it runs and, for a
// conditional jump, how many times a frame it falls through.
struct DisplayStep {
  const char* routine;
  const char* text;
  uint8_t size;
  uint16_t clocks[kCpuCount];
  uint8_t words;
  uint8_t bytes;
  uint8_t times;
  uint8_t not_taken;
};

// Every instruction of the routines on the animation's path, in the order
// of display/planet.asm; display_work sums them.
std::span<const DisplayStep> display_steps();

struct FrameEstimate {
  uint32_t gush_clocks;   // the four planes
  uint32_t frame_clocks;  // with the display's own work
  double frame_ms;
  double free_fps;            // frames a second the machine could draw
  double shown_fps;           // triple buffered: at most one new frame a refresh
  uint32_t waited_refreshes;  // a frame that waits for the retrace takes these
  double waited_fps;
};

FrameEstimate estimate_frame(const Gush& gush, Cpu cpu);

// The instructions one frame runs: the four entries' jumps and plane codes
// and the display's own work of display_work.
uint32_t frame_instructions(const Gush& gush);

// The refresh rate, frames a second.
double refresh_hz();
