#include "mapgen/riffs.h"

#include <cmath>

#include "common/pi.h"

uint8_t riff_table[kProfileCount][kRiffLength];

namespace {

// Half the grid's rows lie north of the equator; one row or column spans
// pi / kAngleDivisor radians.
constexpr int kHemisphereRows = 64;
constexpr float kAngleDivisor = 128.0f;
constexpr float kHalfStep = 0.5f;

// The centre of step index, counted in rows or columns, as an angle: formed
// at extended precision and kept in single precision, the precisions the
// riff table's entries depend on.
float step_angle(int index) {
  return static_cast<float>((index + static_cast<long double>(kHalfStep)) * kPi / kAngleDivisor);
}

}  // namespace

void compose_riffs() {
  // tan A depends on the row only and cos B on the column only, so each is
  // evaluated once; the values are the same as evaluating them per entry.
  long double tan_crest[kProfileCount];
  double cos_distance[kRiffLength];
  for (int i = 0; i < kProfileCount; ++i)
    tan_crest[i] = std::tan(static_cast<double>(step_angle(i)));
  for (int j = 0; j < kRiffLength; ++j)
    cos_distance[j] = std::cos(static_cast<double>(step_angle(j)));

  for (int i = 0; i < kProfileCount; ++i) {
    for (int j = 0; j < kRiffLength; ++j) {
      // On a sphere tan L = tan A * cos B gives the latitude L at which the
      // circle crosses the meridian; counted in rows, its rounding tells how
      // many row centres lie north of it.
      double product = static_cast<double>(tan_crest[i] * cos_distance[j]);
      float latitude = static_cast<float>(std::atan(product));
      double rows = static_cast<double>(latitude * static_cast<long double>(kAngleDivisor) / kPi +
                                        static_cast<long double>(kHalfStep));
      int north_of_equator = static_cast<int>(std::floor(rows));
      riff_table[i][j] = static_cast<uint8_t>(kHemisphereRows - north_of_equator);
    }
  }
}
