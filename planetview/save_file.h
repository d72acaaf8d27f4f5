// Writes a whole output file or nothing, through the block saver of
// common/file.h (a spin easily passes its 16-bit length, so the unbounded
// form). A failure leaves the target as it was and no temporary file behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes data as the whole content of path. Returns false with error filled
// ("PATH: cannot write: REASON") when it could not.
bool save_file(const char* path, const std::vector<uint8_t>& data, std::string* error);
