#include "mapgen/map_maker.h"

#include <ctime>

#include "mapgen/fracture.h"
#include "mapgen/rescale.h"

void make_map(uint16_t seed, uint8_t* map) {
  clear_heights();
  int16_t base_level = run_fractures_quietly(seed);
  HeightGrid& grid = settled_heights();
  Extremes extremes = add_base_level(grid, base_level);
  rescale_heights(grid, extremes, map);
}

uint16_t clock_seed() { return static_cast<uint16_t>(time(nullptr) & 0xFFFF); }
