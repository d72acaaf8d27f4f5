// The clocks one real-mode instruction takes on the machines the cost model
// knows (gush/cycles.h), from the published instruction timings, so
// that a run on the core can keep the time a real machine would take.
//
// Execution clocks are those of the instruction's form with its effective
// address (8086: direct 6, [SI] 5, [SI+disp] 9, base and index 7 or 8, with a
// displacement 11 or 12; a segment override 2 more; the 8088 adds 4 for each
// word it moves; the 80286's addressing is free). Bus clocks are counted by
// the caller, from the bytes fetched and the memory actually accessed.
#pragma once

#include <cstdint>

#include "gush/cycles.h"

struct InstructionClocks {
  uint32_t execution;    // when a conditional jump or loop is not taken
  uint32_t taken_extra;  // added when it is
  bool known;            // false: a form this table lacks, given a guess
  uint8_t read_bytes;    // data read from memory, bytes and aligned words
  uint8_t read_words;
};

// The instruction at code, of size bytes (prefixes included), as the core
// reports it. Requires: size >= 1.
InstructionClocks estimate_instruction(const uint8_t* code, int size, Cpu cpu);
