// The gush generator: compiles the pixel table into the four plane codes of
// the gush (see gush/format.h), in memory. viewgen/gush_writer.h writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gush/format.h"
#include "viewgen/sampling.h"

// Emits the whole gush for radius and table into buffer, which holds
// kGushBufferSize bytes, and stores its length. Returns false with error
// filled as soon as the write offset passes kSpaceLimit after a pixel;
// buffer then holds what was emitted so far. Prints nothing.
bool generate_gush(int radius, const PixelTable& table, uint8_t* buffer, uint16_t* length,
                   std::string* error);

// Writes ADD DI,step into out in its shorter form: 83 C7 n for steps up to
// 127, else 81 C7 lo hi. Returns the number of bytes written, 3 or 4.
// Requires: step > 0.
int encode_di_step(uint16_t step, uint8_t* out);
