// Loading the two input files: the map file (exactly kMapSize bytes of height
// classes, see common/map_file.h) and the gush, read whole and checked by the gush
// reader. "-" names standard input. Files are read from start to end without
// seeking (pipes and devices work), at most one byte past the largest valid
// size. Errors come back as one line naming the file, with a hint when the
// file looks like the other kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/map_file.h"
#include "gush/reader.h"

// Reads the map file at path into map. Returns false with error filled
// ("PATH: cannot open: REASON", "PATH: 100 bytes, a map file holds exactly
// 32768") when the file cannot be read, has another length, or holds a byte
// that is no height class (1..80), which no picture could colour.
bool load_map(const char* path, uint8_t map[kMapSize], std::string* error);

// The checks of load_map on a file already read, named name in the messages:
// data holds the file, or its first kMapSize + 1 bytes when it is longer
// (size is then kMapSize + 1 and the message says "more than").
bool check_map(const char* name, const uint8_t* data, size_t size, uint8_t map[kMapSize], std::string* error);

// Reads and decodes the gush at path. Returns false with error filled when the
// file cannot be read, is longer than any gush, or breaks the structure
// ("PATH: offset 123: MESSAGE", the reader's first fault).
bool load_gush(const char* path, Gush* gush, std::string* error);
