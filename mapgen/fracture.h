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
  int drawn_profile = 0;          // profile index as drawn, 0..63
  bool moves_base_level = false;  // the base level moves against the magnitude
  bool negated = false;           // the magnitude is struck negative
  float threshold = 0;            // acceptance threshold for drawn_profile, 0.0..1.0
  int crest_column = 0;           // 0..255
  float weight = 0;               // of drawn_profile: the sine of its crest latitude
  // The profile index struck: drawn_profile, or 63 - drawn_profile when
  // weight * weight < threshold.
  int16_t profile = 0;
  int16_t magnitude = 0;  // with its sign
};

// The magnitude of the strike with q strikes left (q = 1..kStrikeCount,
// counting the current one): 20 / q^(1/3) truncated, the largest k with
// k^3 * q <= 8000.
int16_t fault_magnitude(int q);

// Draws the five values of the strike with q strikes left and derives it.
Fault draw_fault(int q);

// The acceptance threshold of a draw of 0..32767: the draw over 32767,
// divided in single precision.
float fault_threshold(int draw);

// Moves the base level on the strike's coin and strikes it into the grid.
void apply_fault(const Fault& fault, int16_t* base_level);

// The whole run from seeding to the last strike, with its console lines.
// Returns the base level that the rescaling adds to every cell.
int16_t run_fractures(uint16_t seed);

// The same run without a console line, for maps made in memory.
int16_t run_fractures_quietly(uint16_t seed);
