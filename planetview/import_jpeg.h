// The JPEG reader of planetview import (planetview/import.h): a baseline or
// progressive JPEG read scanline by scanline through libjpeg, grey pictures
// as grey levels and colour ones as RGB, into the import core. The size is
// checked against the core's limits from the header, before any decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "planetview/import.h"

// Whether the first bytes of a file are a JPEG's start (FF D8 FF).
bool starts_jpeg(const uint8_t* lead, size_t size);

// Reads the JPEG whose first size bytes, lead, were already read from file,
// the rest still to come. name is the file's name in messages.
ImportResult read_jpeg(const std::string& name, FILE* file, const uint8_t* lead, size_t size,
                       const ImportOptions& options, uint8_t map[kMapSize], PictureFacts* facts,
                       std::string* error);
