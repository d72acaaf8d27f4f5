// The map maker's only random source: a 32-bit linear congruential generator
// that yields 15-bit values. Seeding with the same 16-bit value reproduces
// the whole sequence, and so the whole map.
#pragma once

#include <cstdint>

constexpr int kRand15Max = 32767;

// The generator's state; only seed_rand15 and rand15 touch it. It lives in
// the header so that each draw compiles to a few instructions in place.
inline uint32_t rand15_state = 0;

// Sets the state to seed, with the upper 16 bits zero.
inline void seed_rand15(uint16_t seed) { rand15_state = seed; }

// Steps the state and returns its bits 16 to 30: a value 0..kRand15Max.
inline int rand15() {
  constexpr uint32_t kMultiplier = 22695477;
  constexpr uint32_t kIncrement = 1;
  constexpr int kOutputShift = 16;
  // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
  rand15_state = rand15_state * kMultiplier + kIncrement;
  return static_cast<int>((rand15_state >> kOutputShift) & kRand15Max);
}
