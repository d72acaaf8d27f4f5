// The commands of planetview but live, run from parsed options: each reads
// its inputs, makes its picture, account or map in memory and only then
// writes it, so that a failure anywhere leaves no output behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/exit_status.h"
#include "gush/reader.h"
#include "planetview/input_files.h"
#include "planetview/options.h"

// Runs options.command, any but live (which runs in its window, run_live).
// Returns true, or false with error holding one line (no line feed) naming
// the file at fault. The dump and a line on each written picture or map go
// to the console; one written to "-"
// goes to standard output and its line to standard error.
bool run_planetview(const PlanetviewOptions& options, std::string* error);

// One whole turn of the planet as a looping GIF: frame f drawn with
// SI = spin_turn(f, frames), each pixel a scale x scale square.
// Requires: frames 1..256, delay_ms a multiple of 10, scale >= 1.
bool encode_spin(const Gush& gush, const uint8_t map[kMapSize], int frames, int delay_ms, int scale,
                 std::vector<uint8_t>* gif, std::string* error);
