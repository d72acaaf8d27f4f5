// SHA-256 of a block of bytes, as lowercase hex: the digest the hard-case
// table holds for each file the programs make.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

std::string sha256_hex(const uint8_t* data, size_t size);
