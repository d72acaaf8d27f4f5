// The PNG writer: encodes a picture of palette indices (0..80, see
// common/palette.h) as a colour-mapped PNG in memory, through libpng's
// simplified interface. Writing the bytes to a file is the caller's business,
// so that a failed encode leaves no file behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encodes width x height indices, row 0 at the top, into png. Returns false
// with error filled when libpng refuses.
// Requires: every index is below kPaletteSize; width, height >= 1.
bool encode_png(const uint8_t* indices, int width, int height, std::vector<uint8_t>* png, std::string* error);
