#include "mapgen/fracture.h"

#include <array>
#include <cmath>

#include "common/console.h"
#include "common/pi.h"
#include "mapgen/heights.h"
#include "mapgen/rand15.h"
#include "mapgen/riffs.h"

namespace {

constexpr float kMagnitudeScale = 20.0f;
constexpr float kCountExponent = 3.0f;
constexpr float kThresholdDivisor = 32767.0f;
constexpr float kHalfStep = 0.5f;
constexpr float kAngleDivisor = 128.0f;
constexpr int kProgressEvery = 10;

// A draw is 15 bits; scaling by these and dropping 15 bits gives the ranges.
constexpr int kDrawBits = 15;
constexpr int32_t kCoinSides = 2;
constexpr int32_t kCrestColumns = 256;

constexpr int kLargestProfile = kProfileCount - 1;

// The magnitude by the whole-number rule. It agrees with the floating-point
// formula 20.0 / q^(1/3) for every q (the tests check it), and costs no pow.
constexpr int16_t magnitude_rule(int q) {
  const int limit = static_cast<int>(kMagnitudeScale * kMagnitudeScale * kMagnitudeScale);
  int k = 1;
  while ((k + 1) * (k + 1) * (k + 1) * q <= limit)
    ++k;
  return static_cast<int16_t>(k);
}

constexpr std::array<int16_t, kStrikeCount + 1> make_magnitudes() {
  std::array<int16_t, kStrikeCount + 1> table{};
  for (int q = 1; q <= kStrikeCount; ++q)
    table[static_cast<size_t>(q)] = magnitude_rule(q);
  return table;
}

constexpr std::array<int16_t, kStrikeCount + 1> kMagnitudes = make_magnitudes();

// The weight of each profile index: the sine of its crest latitude, with the
// angle formed at extended precision, the sine taken in double and the result
// kept in single precision; the map's bytes depend on each of these
// precisions. Computed once instead of once per strike.
struct Weights {
  float o[kProfileCount];
  Weights() {
    for (int p = 0; p < kProfileCount; ++p) {
      long double angle = (p + static_cast<long double>(kHalfStep)) * kPi / kAngleDivisor;
      o[p] = static_cast<float>(std::sin(static_cast<double>(angle)));
    }
  }
};

const Weights& weights() {
  static const Weights table;
  return table;
}

int scale_draw(int draw, int32_t range) { return static_cast<int>((draw * range) >> kDrawBits); }

// draw_fault itself, kept in this file so that the fracture run's loop
// draws in place.
inline Fault draw_next_fault(int q) {
  Fault fault;
  int r1 = rand15();
  int r2 = rand15();
  int r3 = rand15();
  int r4 = rand15();
  int r5 = rand15();
  fault.drawn_profile = scale_draw(r1, kProfileCount);
  fault.moves_base_level = scale_draw(r2, kCoinSides) == 0;
  fault.negated = scale_draw(r3, kCoinSides) == 0;
  fault.threshold = fault_threshold(r4);
  fault.crest_column = scale_draw(r5, kCrestColumns);
  fault.weight = weights().o[fault.drawn_profile];
  // The square of a float is exact in a double. Turning rarely-wanted
  // profiles into their mirror makes profile j come out in proportion to
  // sin^2 of its crest latitude.
  double square = static_cast<double>(fault.weight) * fault.weight;
  fault.profile = static_cast<int16_t>(square < fault.threshold ? kLargestProfile - fault.drawn_profile
                                                                : fault.drawn_profile);
  int16_t s = fault_magnitude(q);
  fault.magnitude = fault.negated ? static_cast<int16_t>(-s) : s;
  return fault;
}

}  // namespace

int16_t fault_magnitude(int q) { return kMagnitudes[static_cast<size_t>(q)]; }

Fault draw_fault(int q) { return draw_next_fault(q); }

float fault_threshold(int draw) { return static_cast<float>(draw) / kThresholdDivisor; }

void apply_fault(const Fault& fault, int16_t* base_level) {
  if (fault.moves_base_level)
    *base_level = static_cast<int16_t>(*base_level - fault.magnitude);
  strike_fault(fault.profile, fault.magnitude, static_cast<int16_t>(fault.crest_column));
}

namespace {

// The run, with its console lines when report is set.
int16_t strike_fractures(uint16_t seed, bool report) {
  int16_t base_level = 0;
  seed_rand15(seed);
  if (report)
    console_print("Composing riffs\n");
  compose_riffs();

  // The count is a floating-point power; an integral exponent makes it
  // exactly 8000.
  double count = std::pow(static_cast<double>(kMagnitudeScale), static_cast<double>(kCountExponent));
  if (report)
    console_print("Making %.0f fractures\n", count);
  for (int16_t q = static_cast<int16_t>(count); q >= 1; --q) {
    apply_fault(draw_next_fault(q), &base_level);
    if (report && q % kProgressEvery == 0)
      console_progress("   Strike: %d      \r", q);
  }
  return base_level;
}

}  // namespace

int16_t run_fractures(uint16_t seed) { return strike_fractures(seed, true); }

int16_t run_fractures_quietly(uint16_t seed) { return strike_fractures(seed, false); }
