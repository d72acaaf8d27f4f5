// The last step of viewgen: the gush compiled into a buffer of its own and
// written whole as the gush file through the saver, with its console lines.
// Kept apart from the generator, so that what only makes gushes in memory
// (the web page) links no saver.
#pragma once

#include <cstddef>
#include <string>

#include "viewgen/sampling.h"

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
CompileResult compile_gush(int radius, const PixelTable& table, const char* file_name, GushAllocator allocate,
                           std::string* error);
