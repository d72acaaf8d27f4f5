// The riff table: for 64 fault circles of rising crest latitude (the profile
// index) and 64 longitude distances from the crest, how many rows of the
// height grid lie north of the circle. It lets the fault strike raise one
// side of a great circle with integer work alone.
#pragma once

#include <cstdint>

constexpr int kProfileCount = 64;
constexpr int kRiffLength = 64;

// riff_table[i][j]: the depth, 1..64, of the circle whose crest lies
// (i + 0.5) rows north of the equator, on the meridian (j + 0.5) columns away
// from the crest. Zero until compose_riffs has run; read by the fault strike.
extern uint8_t riff_table[kProfileCount][kRiffLength];

// Fills the whole table. Draws no random numbers: the table is the same in
// every run.
void compose_riffs();

// Entry (i, j) worked out from the sphere, with the angles formed at extended
// precision and kept in single precision, tan and cos taken in double, the
// product rounded to double and its inverse tangent to single precision.
// compose_riffs fills in these values, written out once.
int riff_entry(int i, int j);
