// The map maker as a library call: the whole map of a seed made in memory,
// without a console line or a file, for programs that show maps as they are
// chosen. The bytes are those the map maker writes for the same seed.
#pragma once

#include <cstdint>

#include "mapgen/heights.h"

// The seed of a run given none: the low 16 bits of the clock's seconds, so
// runs started at readings that agree in those bits make the same map.
uint16_t clock_seed();

// Fills map (kGridCells bytes, the map file's layout) with the map of seed.
// Starts from a cleared height grid, so calls may follow one another.
void make_map(uint16_t seed, uint8_t* map);
