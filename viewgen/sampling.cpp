#include "viewgen/sampling.h"

#include <cmath>

#include "common/console.h"
#include "common/pi.h"

namespace {

// The eye sits this far from the planet's centre on the view axis; the
// picture plane passes through the centre.
constexpr double kViewDistance = 2000.0;
constexpr double kViewDistanceSquared = 4000000.0;
constexpr double kDegreesPerHalfTurn = 180.0;

// A half turn of latitude or longitude spans this many map cells.
constexpr int kCellsPerHalfTurn = 128;
constexpr int kLastHalfTurnCell = kCellsPerHalfTurn - 1;
constexpr int kLastLongitudeByte = 255;

struct ViewFrame {
  double radius;  // R, of the disc in the picture plane
  double model;   // K, of the sphere whose silhouette is that disc
  double ct, st;  // the turn
  double cp, sp;  // the tilt
};

double to_radians(int degrees) {
  // Formed at extended precision, as pi is held, and handed on as a double.
  return static_cast<double>(degrees * kPi / kDegreesPerHalfTurn);
}

// The map cell index of an angle in 0..pi, truncated, with pi itself folded
// onto the last cell.
int angle_to_cell(double angle) {
  int cell = static_cast<int>(angle * kCellsPerHalfTurn / kPi);
  return cell == kCellsPerHalfTurn ? kLastHalfTurnCell : cell;
}

// Stores the cell seen at pixel centre (x, y), or the off-planet mark.
void sample_pixel(const ViewFrame& view, double x, double y, uint8_t* entry) {
  double d = std::sqrt(x * x + y * y);
  if (d > view.radius) {
    entry[0] = kOffPlanet;
    entry[1] = kOffPlanet;
    return;
  }
  double kk = view.model * view.model;
  double dd = d * d;
  double s = std::sqrt((kk - dd) * kViewDistanceSquared + kk * dd);
  double w = (kViewDistanceSquared - s) / (dd + kViewDistanceSquared);
  double a = w * x;
  double b = w * y;
  double h = std::sqrt(kk - a * a - b * b);

  double p = a * view.ct - b * view.st * view.cp + h * view.st * view.sp;
  double q = a * view.st + b * view.ct * view.cp - h * view.ct * view.sp;
  double v = b * view.sp + h * view.cp;

  // Rounding may carry Q or P a hair past its bound; the inverse cosines
  // must not see that.
  if (q > view.model)
    q = view.model;
  if (-view.model > q)
    q = -view.model;
  double circle = std::sqrt(kk - q * q);
  double latitude = std::acos(q / view.model);
  if (p > circle)
    p = circle;
  if (-circle > p)
    p = -circle;
  double longitude = std::acos(-p / circle);

  int longitude_cell = angle_to_cell(longitude);
  int latitude_cell = angle_to_cell(latitude);
  if (v < 0)
    longitude_cell = kLastLongitudeByte - longitude_cell;
  entry[0] = static_cast<uint8_t>(longitude_cell);
  entry[1] = static_cast<uint8_t>(latitude_cell);
}

}  // namespace

void sample_sphere(int radius, int phi, int theta, PixelTable* table) {
  ViewFrame view;
  view.radius = radius;
  view.model = radius * kViewDistance / std::sqrt(static_cast<double>(radius * radius) + kViewDistanceSquared);
  double turn = to_radians(theta);
  double tilt = to_radians(phi);
  view.ct = std::cos(turn);
  view.st = std::sin(turn);
  view.cp = std::cos(tilt);
  view.sp = std::sin(tilt);

  int box = 2 * radius;
  console_print("Calculating %d lines\n", box);
  double y = radius - 0.5;
  for (int r = 0; r < box; ++r, y -= 1.0) {
    uint8_t* row = table->bytes + r * kPixelTableRowBytes;
    double x = 0.5 - radius;
    for (int k = 0; k < box; ++k, x += 1.0)
      sample_pixel(view, x, y, row + 2 * k);
    console_progress("   Line: %d\r", r);
  }
}
