// The fracture run: seeds rand15, has the riff table composed, then strikes
// kStrikeCount random faults into the height grid, counting down. Each strike
// draws five values for its profile index, sign, base-level coin, acceptance
// threshold and crest column; its magnitude depends only on how many strikes
// are left, growing from 1 to 20 towards the end of the run.
#pragma once

#include <cstdint>

constexpr int kStrikeCount = 8000;

// One strike as drawn.
struct Fault {
  int p = 0;      // profile index as drawn, 0..63
  int g = 0;      // 0: the base level moves with this strike
  int h = 0;      // 0: the magnitude is negated
  float t = 0;    // acceptance threshold for p, 0.0..1.0
  int m = 0;      // crest column, 0..255
  float o = 0;    // weight of p: the sine of its crest latitude
  int16_t u = 0;  // profile index struck: p, or 63 - p when o * o < t
  int16_t s = 0;  // magnitude with its sign
};

// The magnitude of the strike with q strikes left (q = 1..kStrikeCount,
// counting the current one): 20 / q^(1/3) truncated, the largest k with
// k^3 * q <= 8000.
int16_t fault_magnitude(int q);

// Draws the five values of the strike with q strikes left and derives it.
Fault draw_fault(int q);

// Moves the base level on the strike's coin and strikes it into the grid.
void apply_fault(const Fault& fault, int16_t* base_level);

// The whole run from seeding to the last strike, with its console lines.
// Returns the base level that the rescaling adds to every cell.
int16_t run_fractures(uint16_t seed);
