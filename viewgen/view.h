// The three view parameters that the dialogue settles and the rest of
// viewgen works from.
#pragma once

#include <cstdint>

struct ViewParameters {
  int16_t radius;  // 4..64, a multiple of 4
  int16_t phi;     // backward tilt, degrees, -359..359
  int16_t theta;   // clockwise turn, degrees, -359..359
};

// The parameters of a view whose values are already in their ranges.
inline ViewParameters view_parameters(int radius, int phi, int theta) {
  return {static_cast<int16_t>(radius), static_cast<int16_t>(phi), static_cast<int16_t>(theta)};
}
