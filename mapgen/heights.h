// The height grid and the fault strike. The grid holds 128 latitude rows
// (row 0 the northmost) of 256 longitude columns (column 255 borders column 0)
// of signed 16-bit heights, zero at start; a strike adds a magnitude to the
// cells north of one great circle.
//
// Strikes are recorded, not applied cell by cell: strike_fault adds its
// magnitude to a tally per profile index and crest column, and
// settled_heights spreads the tallies over the grid in one pass before
// anyone reads it, each row from running sums of the tallies taken where the
// strikes' raised runs begin and end. All additions wrap modulo 2^16 and
// commute, so the grid that settled_heights returns is exactly the grid of
// cell-by-cell strikes.
#pragma once

#include <cstdint>

#include "common/map_file.h"

constexpr int kGridRows = kMapRows;
constexpr int kGridColumns = kMapColumns;
constexpr int kGridCells = kGridRows * kGridColumns;

using HeightGrid = int16_t[kGridRows][kGridColumns];

// Adds s (wrapping) to the cells north of the fault circle of profile index u
// whose crest lies on the boundary between columns m - 1 and m: in each of the
// 128 columns around the crest the riff table's depth, in each of the 128
// around the trough 127 less that depth, 2 * 64 * 127 cells in all. Only m
// modulo 256 counts.
// Requires: compose_riffs has run before the grid is read. A profile index
// outside 0..63 strikes nothing.
void strike_fault(int16_t u, int16_t s, int16_t m);

// Applies every strike recorded since the last call and returns the grid,
// which the caller may then read and change in place.
HeightGrid& settled_heights();

// Sets every cell to 0 and forgets the recorded strikes.
void clear_heights();

// Settles with one cell at a time instead of vector lanes while on. Both give
// the same grid; the plain path is there for the tests to hold the lanes to.
void use_plain_settling(bool on);
