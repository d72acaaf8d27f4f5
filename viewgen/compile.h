// The gush generator: compiles the pixel table into the four plane codes of
// the gush (see gush/format.h) and, as the last step of viewgen, writes it.
#pragma once

#include <cstdint>

#include "gush/format.h"
#include "viewgen/sampling.h"

enum class GushStatus { kDone, kOutOfSpace };

// Emits the whole gush for radius and table into buffer, which holds
// kGushBufferSize bytes, and stores its length. Returns kOutOfSpace as soon
// as the write offset passes kSpaceLimit after a pixel; buffer then holds
// what was emitted so far. Prints nothing.
GushStatus generate_gush(int radius, const PixelTable& table, uint8_t* buffer, uint16_t* length);
