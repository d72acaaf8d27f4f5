#include "mapgen/rand15.h"

namespace {

constexpr uint32_t kMultiplier = 22695477;
constexpr uint32_t kIncrement = 1;
constexpr int kOutputShift = 16;

uint32_t state = 0;

}  // namespace

void seed_rand15(uint16_t seed) { state = seed; }

int rand15() {
  // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
  state = state * kMultiplier + kIncrement;
  return static_cast<int>((state >> kOutputShift) & kRand15Max);
}
