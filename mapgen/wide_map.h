// A seed's planet at any width: the fracture run's 8000 faults, drawn from
// rand15 as the map maker draws them, struck on a W x W/2 grid by the great
// circles they stand for and rescaled by the map maker's rule. At width 256
// the grid is the map maker's own, cell for cell; wider grids hold the same
// planet with finer coasts. Everything is worked out in memory, with + - * /
// alone, so that every machine makes the same grid.
#pragma once

#include <cstdint>
#include <vector>

#include "mapgen/rescale.h"

constexpr int kNarrowestWidth = 256;
constexpr int kWidestWidth = 16384;

// The grid of one width, row 0 the northmost, column 0 starting at the map
// file's column 0.
struct WideHeights {
  int width = 0;
  int height = 0;
  std::vector<int16_t> cells;  // final heights, the base level added; row after row
  int16_t base_level = 0;
  Extremes extremes;              // of the final heights; both bracket 0
  std::vector<uint8_t> class_of;  // the class of each difference from extremes.min
};

// Strikes the faults of seed on a grid width columns wide and width / 2 rows
// high, settles it and finds its extremes. Cell (r, c) is raised by a fault
// of profile index u and crest column m when its centre, at latitude
// pi/2 - (r + 0.5) pi/H and longitude (c + 0.5) 2 pi/W, lies north of the
// great circle whose northmost point is at latitude (u + 0.5) pi/128 and
// longitude m 2 pi/256; within a quarter turn of the trough (the far half)
// the circle is taken one map row (pi/128) further north, as the riff strike
// takes it.
// Requires: width even, kNarrowestWidth..kWidestWidth.
void strike_wide_heights(uint16_t seed, int width, WideHeights* heights);

// The classes 1..80 of row row, width bytes, into out.
void classify_wide_row(const WideHeights& heights, int row, uint8_t* out);

// Turns every cell into its class in place: byte i of cells' storage then
// holds the class of cell i, and the heights are gone. Returns that storage.
uint8_t* classify_wide_heights(WideHeights* heights);

// sin(pi * k / n) from + - * / alone, the same on every machine.
// Requires: n > 0.
double sine_of_fraction(int64_t k, int64_t n);
