#include "mapgen/map_writer.h"

#include "common/console.h"
#include "common/map_file.h"
#include "common/options.h"
#include "common/save.h"
#include "mapgen/heights.h"
#include "mapgen/rescale.h"

namespace {

uint8_t map_bytes[kMapSize];

}  // namespace

bool make_map_file(int16_t base_level, const char* name, std::string* error) {
  HeightGrid& grid = settled_heights();
  Extremes extremes = add_base_level(grid, base_level);
  // The trailing blanks cover what is left of the last progress line.
  console_print("Max: %d   Min: %d      \n", extremes.max, extremes.min);
  console_print("Rescaling\n");
  rescale_heights(grid, extremes, map_bytes);
  if (save_block(name, map_bytes, kMapSize) == 0) {
    std::string shown = quote_name(name);
    *error = shown + ": " + save_reason(file_error);
    console_print("ERROR: Cannot create file %s\n", shown.c_str());
    return false;
  }
  return true;
}
