// The fault strike done the direct way, for the tests and the benchmarks to
// hold the settled grid to: the magnitude added to every cell north of the
// fault circle, 2 * 64 * 127 additions a strike.
#pragma once

#include <cstdint>

#include "mapgen/heights.h"

// Adds s (wrapping) to the cells of grid that a strike of profile index u
// (0..63) with its crest at column m raises: for each of the 64 column pairs
// either side of the crest one riff entry deep, and for each of the 64 pairs
// either side of the trough 127 less that entry, row by row up to row 0.
// Requires: compose_riffs has run.
void strike_cell_by_cell(HeightGrid& grid, int u, int16_t s, int16_t m);
