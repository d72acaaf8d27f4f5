// The display's screen: unchained 320 x 200 VGA, one byte a pixel, held in
// four planes of 80-byte rows. Pixel (x, y) is byte y * 80 + x / 4 of plane
// x % 4. A planet of radius R is drawn into its box, the 2R x 2R square
// centred on the screen, with its top-left pixel at (160 - R, 100 - R).
#pragma once

#include <cstdint>

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kScreenPixels = kScreenWidth * kScreenHeight;
constexpr int kScreenPlanes = 4;
// A byte offset in the planes covers four neighbouring pixels, one a plane.
constexpr int kPixelsPerPlaneByte = kScreenPlanes;
constexpr int kPlaneRowBytes = kScreenWidth / kPixelsPerPlaneByte;

// The top-left pixel of the box of radius.
constexpr int box_left(int radius) { return kScreenWidth / 2 - radius; }
constexpr int box_top(int radius) { return kScreenHeight / 2 - radius; }

// Where the box's top-left pixel lies in plane 0 (160 - R is a multiple of
// four for every admitted radius): the DI every entry of the gush is called
// with.
constexpr uint16_t centred_box_offset(int radius) {
  return static_cast<uint16_t>(box_top(radius) * kPlaneRowBytes + box_left(radius) / kPixelsPerPlaneByte);
}
