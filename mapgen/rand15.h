// The map maker's only random source: a 32-bit linear congruential generator
// that yields 15-bit values. Seeding with the same 16-bit value reproduces
// the whole sequence, and so the whole map.
#pragma once

#include <cstdint>

constexpr int kRand15Max = 32767;

// Sets the state to seed, with the upper 16 bits zero.
void seed_rand15(uint16_t seed);

// Steps the state and returns its bits 16 to 30: a value 0..kRand15Max.
int rand15();
