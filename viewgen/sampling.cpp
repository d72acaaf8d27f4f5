#include "viewgen/sampling.h"

#include <cmath>

#include "common/console.h"
#include "common/pi.h"
#include "gush/format.h"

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

// Where the eye's ray through a pixel centre meets the sphere. It depends on
// the pixel's distance from the box centre alone, up to the signs of a and b,
// and IEEE arithmetic keeps that symmetry exactly: one quadrant serves all four.
struct RayMeeting {
  bool on_planet;
  double a, b, h;  // for the pixel centre (|x|, |y|)
};

// The quadrant right of and above the box centre, (|x|, |y|) = (j + 0.5, i + 0.5).
RayMeeting quadrant[kMaxRadius][kMaxRadius];

double to_radians(int degrees) {
  // Formed at extended precision, as pi is held, and handed on as a double.
  return static_cast<double>(degrees * kPi / kDegreesPerHalfTurn);
}

// The map cell index of an angle in 0..pi: angle * 128 / pi at extended
// precision, truncated, with pi itself folded onto the last cell.
int angle_to_cell(double angle) {
  long double steps = angle * kCellsPerHalfTurn / kPi;
  // Truncating through a double avoids the x87 rounding-mode switch; the
  // double may round up onto the next whole number, never down past one.
  int cell = static_cast<int>(static_cast<double>(steps));
  if (cell > steps)
    --cell;
  return cell == kCellsPerHalfTurn ? kLastHalfTurnCell : cell;
}

// Most samples lie far from a cell boundary, and for them the cell follows
// from comparing the cosine with the cosines of the boundaries, without the
// inverse cosine. Within kBoundaryMargin of a boundary the cell is worked
// out the long way, so the result is always that of acos, then times 128
// over pi, then truncation: the margin is many orders above the rounding
// error of acos and of the bounds.
constexpr double kBoundaryMargin = 1e-9;

// bound[n] = cos(n * pi / 128), from 1 down to -1: cell n takes the cosines
// in (bound[n + 1], bound[n]].
struct CellBounds {
  double bound[kCellsPerHalfTurn + 1];
};

CellBounds make_cell_bounds() {
  CellBounds bounds;
  for (int n = 0; n <= kCellsPerHalfTurn; ++n)
    bounds.bound[n] = static_cast<double>(std::cos(n * kPi / kCellsPerHalfTurn));
  return bounds;
}

const CellBounds kCellBounds = make_cell_bounds();

// The cell of acos(cosine); *guess, the cell of a nearby sample, is where
// the search starts and is left at the cell found.
int cosine_to_cell(double cosine, int* guess) {
  const double* bound = kCellBounds.bound;
  int n = *guess;
  while (n > 0 && cosine > bound[n])
    --n;
  while (n < kLastHalfTurnCell && cosine <= bound[n + 1])
    ++n;
  *guess = n;
  if (cosine > bound[n] - kBoundaryMargin || cosine < bound[n + 1] + kBoundaryMargin)
    return angle_to_cell(std::acos(cosine));
  return n;
}

RayMeeting meet_sphere(const ViewFrame& view, double x, double y) {
  RayMeeting meeting = {false, 0, 0, 0};
  double d = std::sqrt(x * x + y * y);
  if (d > view.radius)
    return meeting;
  double kk = view.model * view.model;
  double dd = d * d;
  double s = std::sqrt((kk - dd) * kViewDistanceSquared + kk * dd);
  double w = (kViewDistanceSquared - s) / (dd + kViewDistanceSquared);
  meeting.on_planet = true;
  meeting.a = w * x;
  meeting.b = w * y;
  meeting.h = std::sqrt(kk - meeting.a * meeting.a - meeting.b * meeting.b);
  return meeting;
}

// Where the last sample's cells were: the next sample's are close by.
struct CellGuess {
  int longitude = 0;
  int latitude = 0;
};

// Stores the cell seen where the ray met the sphere at (a, b, h).
void store_cell(const ViewFrame& view, double a, double b, double h, CellGuess* guess, uint8_t* entry) {
  double kk = view.model * view.model;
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
  int latitude_cell = cosine_to_cell(q / view.model, &guess->latitude);
  if (p > circle)
    p = circle;
  if (-circle > p)
    p = -circle;
  int longitude_cell = cosine_to_cell(-p / circle, &guess->longitude);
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

  for (int i = 0; i < radius; ++i)
    for (int j = 0; j < radius; ++j)
      quadrant[i][j] = meet_sphere(view, j + 0.5, i + 0.5);

  int box = 2 * radius;
  console_print("Calculating %d lines\n", box);
  CellGuess guess;
  double y = radius - 0.5;
  for (int r = 0; r < box; ++r, y -= 1.0) {
    uint8_t* row = table->bytes + r * kPixelTableRowBytes;
    int i = r < radius ? radius - 1 - r : r - radius;
    double x = 0.5 - radius;
    for (int k = 0; k < box; ++k, x += 1.0) {
      int j = k < radius ? radius - 1 - k : k - radius;
      const RayMeeting& meeting = quadrant[i][j];
      uint8_t* entry = row + 2 * k;
      if (!meeting.on_planet) {
        entry[0] = kOffPlanet;
        entry[1] = kOffPlanet;
        continue;
      }
      double a = x < 0 ? -meeting.a : meeting.a;
      double b = y < 0 ? -meeting.b : meeting.b;
      store_cell(view, a, b, meeting.h, &guess, entry);
    }
    console_progress("   Line: %d\r", r);
  }
}
