// The sphere sampling: for every pixel of the 2R x 2R box, the map cell seen
// there under the perspective view, or the off-planet mark.
#pragma once

#include <cstdint>

constexpr int kPixelTableRows = 128;
constexpr int kPixelTableRowBytes = 256;
constexpr uint8_t kOffPlanet = 0xFF;

// Entry (r, k) holds the longitude byte at r * 256 + 2k and the latitude byte
// at r * 256 + 2k + 1; (0xFF, 0xFF) marks an off-planet pixel. Only entries
// with r, k < 2R are written.
struct PixelTable {
  uint8_t bytes[kPixelTableRows * kPixelTableRowBytes];
};

inline uint8_t longitude_byte(const PixelTable& table, int r, int k) {
  return table.bytes[r * kPixelTableRowBytes + 2 * k];
}
inline uint8_t latitude_byte(const PixelTable& table, int r, int k) {
  return table.bytes[r * kPixelTableRowBytes + 2 * k + 1];
}
inline bool on_planet(const PixelTable& table, int r, int k) {
  return !(longitude_byte(table, r, k) == kOffPlanet && latitude_byte(table, r, k) == kOffPlanet);
}

// The cosines of the boundaries between the 128 cells of a half turn,
// cos(n * pi / 128) for n = 0..128 with the tools' pi, from 1 down to -1:
// cell n holds the cosines in (kCellBoundCosines[n + 1],
// kCellBoundCosines[n]]. Written out; the tests hold every one to the
// extended-precision cosine rounded to double.
extern const double kCellBoundCosines[129];

// The view the sampling works in: the disc's radius R in the picture plane,
// the radius K of the sphere whose silhouette that disc is from the eye's
// distance, and the sines and cosines of the turn (theta) and the tilt (phi).
struct ViewFrame {
  double radius;
  double model;
  double ct, st;
  double cp, sp;
  double model_squared;
  double model_negated;
};

// Requires: phi and theta in -359..359.
ViewFrame make_view_frame(int radius, int phi, int theta);

// Where the eye's ray through the point (x, y) of the picture plane, x and y
// from the disc's centre, meets the sphere: (a, b, h), or not on the planet
// when the point lies outside the disc.
struct RayMeeting {
  bool on_planet;
  double a, b, h;
};

RayMeeting meet_sphere(const ViewFrame& view, double x, double y);

// Fills the box of table for the view, printing "Calculating %d lines\n" and
// one progress line per picture line through the console.
// Requires: radius is 4..64 and a multiple of 4; phi and theta in -359..359.
void sample_sphere(int radius, int phi, int theta, PixelTable* table);

// The same sampling without a console line, for views compiled in memory.
void sample_sphere_quietly(int radius, int phi, int theta, PixelTable* table);

// The same sampling, returning how many of its cosines lay within the bound
// margin of a cell bound, where the cell is worked out the long way through
// the inverse cosine: the views that take that path, for the tests.
int count_near_bound_cosines(int radius, int phi, int theta, PixelTable* table);

// The cell of a half turn that the sampling gives the angle whose cosine is
// cosine: acos(cosine) * 128 / pi truncated, pi itself in cell 127.
// Requires: cosine in [-1, 1].
int find_cosine_cell(double cosine);
