// Turning a picture file into a planet map file: a PNG or a JPEG read row by
// row (interlaced PNGs pass by pass, never the whole picture) and handed to
// the import core (planetview/import_core.h), which averages the heights
// onto the map's cells and classes them. A PNG's 1, 2 and 4-bit levels and
// palette colours count as their 8-bit expansions, 16-bit ones as they are;
// a JPEG's decoded samples as they are. A heights picture is classed by the
// range its text states (planetview/heights_text.h), the one chunk besides
// the header, palette and pixels that is read. Memory: the core's (at most
// about 1 MB) and the decoder's buffers, which are a few rows (a progressive
// JPEG keeps its scans, at most 256 MB of them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/map_file.h"
#include "planetview/import_core.h"

struct PictureFacts {
  uint32_t width = 0;
  uint32_t height = 0;
  int bit_depth = 0;           // of the samples as the file holds them
  size_t peak_bytes = 0;       // the most memory held at once, libpng's and the import's
  bool stated_levels = false;  // classed by the range its heights text states
};

// Reads the PNG or JPEG at path ("-" for standard input) into map. On
// anything but kDone, error holds one line naming the file ("PATH: not a
// picture import reads (PNG or JPEG)"), or "out of memory", and map is
// untouched. facts is filled as far as the header was read.
ImportResult import_picture(const char* path, const ImportOptions& options, uint8_t map[kMapSize],
                            PictureFacts* facts, std::string* error);

// import as a whole: the map of the picture written as output (kMapFileName
// when empty; "-" for standard output) through the saver, whole or not at
// all, then the console line "OUTPUT: the map of a W x H picture" (none for
// standard output). Returns false with error holding one line when the
// picture cannot be taken or the file cannot be written; nothing is then
// written.
bool import_map_file(const char* picture, const std::string& output, const ImportOptions& options,
                     std::string* error);
