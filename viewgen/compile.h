// The gush generator: compiles the pixel table into the four plane codes of
// the gush (see gush/format.h) and, as the last step of viewgen, writes it.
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

// Where compile_gush gets its buffer; the block is released with free().
using GushAllocator = void* (*)(size_t size);

enum class CompileResult { kSaved, kOutOfMemory, kOutOfSpace, kCannotSave };

// The last step of viewgen: prints "Compiling data\n", takes a buffer of
// kGushBufferSize bytes from allocate, compiles the gush and saves it as
// file_name through save_block, then reports its length. The console lines
// of each result:
//   kSaved        "\nData saved to %s, length %.0f bytes\n"
//   kOutOfMemory  allocate gave nothing: "ERROR: Run out of memory\n"
//   kOutOfSpace   the gush passed the space limit: the two-line apology, no file
//   kCannotSave   "ERROR: Cannot create %s\n", and error holds "NAME: the
//                 system's reason"; an existing file is left as it was
// The lines go through the console printer; a quiet console holds them, for
// the caller to release on every result but kSaved.
CompileResult compile_gush(int radius, const PixelTable& table, const char* file_name,
                           GushAllocator allocate, std::string* error);
