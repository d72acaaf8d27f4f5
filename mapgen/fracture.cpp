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
    table[q] = magnitude_rule(q);
  return table;
}

constexpr std::array<int16_t, kStrikeCount + 1> kMagnitudes = make_magnitudes();

// The weight of each profile index: the sine of its crest latitude, formed
// as the old tool did (angle at extended precision, sine in double, result
// in single precision). Computed once instead of once per strike.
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

}  // namespace

int16_t fault_magnitude(int q) { return kMagnitudes[q]; }

Fault draw_fault(int q) {
  Fault fault;
  int r1 = rand15();
  int r2 = rand15();
  int r3 = rand15();
  int r4 = rand15();
  int r5 = rand15();
  fault.p = scale_draw(r1, kProfileCount);
  fault.g = scale_draw(r2, kCoinSides);
  fault.h = scale_draw(r3, kCoinSides);
  fault.t = static_cast<float>(r4 / static_cast<long double>(kThresholdDivisor));
  fault.m = scale_draw(r5, kCrestColumns);
  fault.o = weights().o[fault.p];
  // The square of a float is exact in a double. Turning rarely-wanted
  // profiles into their mirror makes profile j come out in proportion to
  // sin^2 of its crest latitude.
  double square = static_cast<double>(fault.o) * fault.o;
  fault.u = static_cast<int16_t>(square < fault.t ? kLargestProfile - fault.p : fault.p);
  int16_t s = fault_magnitude(q);
  fault.s = fault.h == 0 ? static_cast<int16_t>(-s) : s;
  return fault;
}

void apply_fault(const Fault& fault, int16_t* base_level) {
  if (fault.g == 0)
    *base_level = static_cast<int16_t>(*base_level - fault.s);
  strike_fault(fault.u, fault.s, static_cast<int16_t>(fault.m));
}

int16_t run_fractures(uint16_t seed) {
  int16_t base_level = 0;
  seed_rand15(seed);
  console_print("Composing riffs\n");
  compose_riffs();

  // The count is a floating-point power; an integral exponent makes it
  // exactly 8000.
  double count = std::pow(static_cast<double>(kMagnitudeScale), static_cast<double>(kCountExponent));
  console_print("Making %.0f fractures\n", count);
  for (int16_t q = static_cast<int16_t>(count); q >= 1; --q) {
    apply_fault(draw_fault(q), &base_level);
    if (q % kProgressEvery == 0)
      console_progress("   Strike: %d      \r", q);
  }
  return base_level;
}
