// The FNV-1a 64-bit hash of a block of bytes, the one the tests name golden
// files by when the whole file is too long to keep in the test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

uint64_t fnv1a64(const std::string& bytes);
uint64_t fnv1a64(const std::vector<uint8_t>& bytes);
