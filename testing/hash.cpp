/*
 * One loop serves both overloads: xor the byte in, then multiply, wrapping at 64 bits. Empty input
 * gives the starting value.
 */
#include "testing/hash.h"

#include <cstddef>

namespace {

uint64_t hash_bytes(const unsigned char* bytes, size_t size) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}

}  // namespace

uint64_t fnv1a64(const std::string& bytes) {
  return hash_bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

uint64_t fnv1a64(const std::vector<uint8_t>& bytes) { return hash_bytes(bytes.data(), bytes.size()); }
