#include "viewgen/sampling.h"

#include <cassert>
#include <cmath>
#include <iterator>

#include "common/console.h"
#include "common/pi.h"
#include "gush/format.h"
#include "viewgen/angles.h"

// cos(n * pi / 128) at extended precision, rounded to double.
constexpr double kCellBoundCosines[129] = {0x1p+0,
                                           0x1.ffd886084ca48p-1,
                                           0x1.ff621e379626dp-1,
                                           0x1.fe9cdad016f58p-1,
                                           0x1.fd88da3d0f8fp-1,
                                           0x1.fc26470e15adp-1,
                                           0x1.fa7557f0841d2p-1,
                                           0x1.f8764fa70c4b9p-1,
                                           0x1.f6297cff6acb5p-1,
                                           0x1.f38f3ac64073p-1,
                                           0x1.f0a7efb911eddp-1,
                                           0x1.ed740e766fe94p-1,
                                           0x1.e9f4156c4a513p-1,
                                           0x1.e6288ec471543p-1,
                                           0x1.e212104f47315p-1,
                                           0x1.ddb13b6ca6187p-1,
                                           0x1.d906bcf2fdadfp-1,
                                           0x1.d4134d14ac06fp-1,
                                           0x1.ced7af43963acp-1,
                                           0x1.c954b21304eb8p-1,
                                           0x1.c38b2f17c96a1p-1,
                                           0x1.bd7c0ac6b0608p-1,
                                           0x1.b7283451472efp-1,
                                           0x1.b090a580f9688p-1,
                                           0x1.a9b662908c22cp-1,
                                           0x1.a29a7a03fd05ap-1,
                                           0x1.9b3e047ecb4dbp-1,
                                           0x1.93a22498b12f3p-1,
                                           0x1.8bc806b0d445ap-1,
                                           0x1.83b0e0bf73f97p-1,
                                           0x1.7b5df2261dp-1,
                                           0x1.72d0837e69553p-1,
                                           0x1.6a09e66754468p-1,
                                           0x1.610b75512a5f7p-1,
                                           0x1.57d693481d404p-1,
                                           0x1.4e6cabbd83998p-1,
                                           0x1.44cf324fcdcp-1,
                                           0x1.3affa291377bep-1,
                                           0x1.30ff7fcd3fea8p-1,
                                           0x1.26d054ccf0787p-1,
                                           0x1.1c73b399fc2a1p-1,
                                           0x1.11eb3540c095ap-1,
                                           0x1.07387991321e9p-1,
                                           0x1.f8ba4dbd7a56cp-2,
                                           0x1.e2b5d37e4c748p-2,
                                           0x1.cc66e990e5bd4p-2,
                                           0x1.b5d1009bcbb1bp-2,
                                           0x1.9ef79438313b5p-2,
                                           0x1.87de2a68798b7p-2,
                                           0x1.7088530d1ffe5p-2,
                                           0x1.58f9a7581a751p-2,
                                           0x1.4135c93ecbd4dp-2,
                                           0x1.294062ea9c944p-2,
                                           0x1.111d26284f734p-2,
                                           0x1.f19f97ac5158bp-3,
                                           0x1.c0b826a1fc3a4p-3,
                                           0x1.8f8b83c08e1d7p-3,
                                           0x1.5e21444284db8p-3,
                                           0x1.2c8106e294ccbp-3,
                                           0x1.f564e55db1e1bp-4,
                                           0x1.917a6bb574d8ap-4,
                                           0x1.2d52091f7bdbfp-4,
                                           0x1.91f65ef597017p-5,
                                           0x1.92155f42bb54cp-6,
                                           -0x1.c306f04cece67p-33,
                                           -0x1.92155fb3745f3p-6,
                                           -0x1.91f65f2de67cfp-5,
                                           -0x1.2d52093b98bd5p-4,
                                           -0x1.917a6bd18287dp-4,
                                           -0x1.f564e579ac0b6p-4,
                                           -0x1.2c8106f085f68p-3,
                                           -0x1.5e21445067f3fp-3,
                                           -0x1.8f8b83ce61004p-3,
                                           -0x1.c0b826afbcc5cp-3,
                                           -0x1.f19f97b9fd6dfp-3,
                                           -0x1.111d262f1a34fp-2,
                                           -0x1.294062f15b00dp-2,
                                           -0x1.4135c9457ce21p-2,
                                           -0x1.58f9a75ebd1adp-2,
                                           -0x1.70885313b336bp-2,
                                           -0x1.87de2a6efc52dp-2,
                                           -0x1.9ef7943ea290bp-2,
                                           -0x1.b5d100a22a96cp-2,
                                           -0x1.cc66e99731368p-2,
                                           -0x1.e2b5d38483896p-2,
                                           -0x1.f8ba4dc39c11fp-2,
                                           -0x1.0738799437d65p-1,
                                           -0x1.11eb3543bab03p-1,
                                           -0x1.1c73b39cea31fp-1,
                                           -0x1.26d054cfd1f9fp-1,
                                           -0x1.30ff7fd01473fp-1,
                                           -0x1.3affa293fe9d7p-1,
                                           -0x1.44cf3252870c1p-1,
                                           -0x1.4e6cabc02ea4ap-1,
                                           -0x1.57d6934ab9a11p-1,
                                           -0x1.610b7553b7aeep-1,
                                           -0x1.6a09e669d21fcp-1,
                                           -0x1.72d08380d755fp-1,
                                           -0x1.7b5df2287ac85p-1,
                                           -0x1.83b0e0c1c12bfp-1,
                                           -0x1.8bc806b310878p-1,
                                           -0x1.93a2249adc282p-1,
                                           -0x1.9b3e0480e4a81p-1,
                                           -0x1.a29a7a06046eap-1,
                                           -0x1.a9b66292814a5p-1,
                                           -0x1.b090a582dc015p-1,
                                           -0x1.b728345316ee9p-1,
                                           -0x1.bd7c0ac86cff8p-1,
                                           -0x1.c38b2f1972a3cp-1,
                                           -0x1.c954b2149a7e6p-1,
                                           -0x1.ced7af4517e85p-1,
                                           -0x1.d4134d161993ap-1,
                                           -0x1.d906bcf456e17p-1,
                                           -0x1.ddb13b6deabd8p-1,
                                           -0x1.e21210507715ep-1,
                                           -0x1.e6288ec58c497p-1,
                                           -0x1.e9f4156d502b7p-1,
                                           -0x1.ed740e7760802p-1,
                                           -0x1.f0a7efb9ed1c4p-1,
                                           -0x1.f38f3ac706172p-1,
                                           -0x1.f6297d001ac6bp-1,
                                           -0x1.f8764fa7a6831p-1,
                                           -0x1.fa7557f10879p-1,
                                           -0x1.fc26470e8418dp-1,
                                           -0x1.fd88da3d67f9bp-1,
                                           -0x1.fe9cdad059517p-1,
                                           -0x1.ff621e37c269dp-1,
                                           -0x1.ffd8860862c7cp-1,
                                           -0x1p+0};

namespace {

// The eye sits this far from the planet's centre on the view axis; the
// picture plane passes through the centre.
constexpr double kViewDistance = 2000.0;
constexpr double kViewDistanceSquared = 4000000.0;

// A half turn of latitude or longitude spans this many map cells.
constexpr int kCellsPerHalfTurn = 128;
constexpr int kLastHalfTurnCell = kCellsPerHalfTurn - 1;
static_assert(std::size(kCellBoundCosines) == kCellsPerHalfTurn + 1);
constexpr int kLastLongitudeByte = 255;

// Where the eye's ray through a pixel centre meets the sphere depends on the
// pixel's distance from the box centre alone, up to the signs of a and b,
// and IEEE arithmetic keeps that symmetry exactly: one quadrant serves all
// four.

// The products of a meeting with the view that the turned point is made of,
// for the pixel centre (|x|, |y|). Negating a or b negates exactly the
// products it is in, so each pixel of any quadrant forms its point from these
// with the same roundings as from a, b and h.
struct MeetingTerms {
  bool on_planet;
  double a_ct, a_st;  // a * ct, a * st
  double b_st_cp;     // b * st * cp
  double b_ct_cp;     // b * ct * cp
  double h_st_sp;     // h * st * sp
  double h_ct_sp;     // h * ct * sp
  double b_sp, h_cp;  // b * sp, h * cp
};

// The quadrant right of and above the box centre, (|x|, |y|) = (j + 0.5, i + 0.5).
MeetingTerms quadrant[kMaxRadius][kMaxRadius];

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

// Where the search for a cosine's cell starts. Bucket i of the cosines
// begins at 1 - i / kBucketsPerUnit; its first cell is the cell of that
// cosine, and the cosines from high down to low lie in that cell further
// than kBoundaryMargin from both of its bounds.
constexpr int kBucketsPerUnit = 512;
constexpr int kBuckets = 2 * kBucketsPerUnit;
struct CellBuckets {
  double high[kBuckets + 1];
  double low[kBuckets + 1];
  int cell[kBuckets + 1];
};

constexpr CellBuckets make_cell_buckets() {
  CellBuckets buckets{};
  int n = 0;
  for (int i = 0; i <= kBuckets; ++i) {
    double cosine = 1.0 - static_cast<double>(i) / kBucketsPerUnit;
    while (n < kLastHalfTurnCell && cosine <= kCellBoundCosines[n + 1])
      ++n;
    buckets.cell[i] = n;
    buckets.high[i] = kCellBoundCosines[n] - kBoundaryMargin;
    buckets.low[i] = kCellBoundCosines[n + 1] + kBoundaryMargin;
  }
  return buckets;
}

// Made while compiling: a run pays nothing to set the buckets up.
constexpr CellBuckets kCellBuckets = make_cell_buckets();

// The cell of acos(cosine): the n with bound[n + 1] < cosine <= bound[n],
// worked out the long way within kBoundaryMargin of a bound. The walk finds
// that one n from any start; only a cosine that is no number (0 / 0 at a
// pole) stops the walk at start. Returns where the walk stopped, for the
// next search to start from, beside the cell.
struct WalkEnd {
  int walked_to;  // the n the walk stops at
  int cell;       // the cell, the long way near a bound
};

// How many cosines took the long way since the count was last cleared: a
// few compared words on a path that the inverse cosine already makes slow.
int near_bound_cosines = 0;

WalkEnd walk_to_cell(double cosine, int start) {
  const double* bound = kCellBoundCosines;
  int n = start;
  while (n > 0 && cosine > bound[n])
    --n;
  while (n < kLastHalfTurnCell && cosine <= bound[n + 1])
    ++n;
  if (cosine > bound[n] - kBoundaryMargin || cosine < bound[n + 1] + kBoundaryMargin) {
    ++near_bound_cosines;
    return {n, angle_to_cell(std::acos(cosine))};
  }
  return {n, n};
}

// Most cosines lie well inside the first cell of their bucket: that cell is
// the one the walk would find, and far from its bounds it is the answer.
// A cosine is a number in [-1, 1] or no number at all: store_cell clamps
// each numerator to its denominator's magnitude.
inline int cosine_to_cell(double cosine, const CellBuckets& buckets, int* guess) {
  int start = *guess;
  bool number = cosine == cosine;
  assert(!number || (cosine >= -1.0 && cosine <= 1.0));
  if (number) {
    int i = static_cast<int>((1.0 - cosine) * kBucketsPerUnit);
    if (cosine <= buckets.high[i] && cosine >= buckets.low[i]) {
      *guess = buckets.cell[i];
      return buckets.cell[i];
    }
    start = buckets.cell[i];
  }
  WalkEnd end = walk_to_cell(cosine, start);
  *guess = end.walked_to;
  return end.cell;
}

// Where the last sample's cells were: the next sample's are close by.
struct CellGuess {
  int longitude = 0;
  int latitude = 0;
};

MeetingTerms make_terms(const ViewFrame& view, const RayMeeting& meeting) {
  MeetingTerms terms = {};
  terms.on_planet = meeting.on_planet;
  if (!meeting.on_planet)
    return terms;
  double a = meeting.a, b = meeting.b, h = meeting.h;
  terms.a_ct = a * view.ct;
  terms.a_st = a * view.st;
  terms.b_st_cp = b * view.st * view.cp;
  terms.b_ct_cp = b * view.ct * view.cp;
  terms.h_st_sp = h * view.st * view.sp;
  terms.h_ct_sp = h * view.ct * view.sp;
  terms.b_sp = b * view.sp;
  terms.h_cp = h * view.cp;
  return terms;
}

// Stores the cell seen where the ray met the sphere at (a, b, h), a negated
// west of the box centre and b south of it:
//   P = a * ct - b * st * cp + h * st * sp
//   Q = a * st + b * ct * cp - h * ct * sp
//   V = b * sp + h * cp
template <bool kWest, bool kSouth>
inline void store_cell(const ViewFrame& view, const MeetingTerms& t, const CellBuckets& buckets,
                       CellGuess* guess, uint8_t* entry) {
  double a_ct = kWest ? -t.a_ct : t.a_ct;
  double a_st = kWest ? -t.a_st : t.a_st;
  double b_st_cp = kSouth ? -t.b_st_cp : t.b_st_cp;
  double b_ct_cp = kSouth ? -t.b_ct_cp : t.b_ct_cp;
  double b_sp = kSouth ? -t.b_sp : t.b_sp;
  double p = a_ct - b_st_cp + t.h_st_sp;
  double q = a_st + b_ct_cp - t.h_ct_sp;
  double v = b_sp + t.h_cp;

  // Rounding may carry Q or P a hair past its bound; the inverse cosines
  // must not see that.
  q = q > view.model ? view.model : q;
  q = view.model_negated > q ? view.model_negated : q;
  double circle = std::sqrt(view.model_squared - q * q);
  int latitude_cell = cosine_to_cell(q / view.model, buckets, &guess->latitude);
  p = p > circle ? circle : p;
  p = -circle > p ? -circle : p;
  int longitude_cell = cosine_to_cell(-p / circle, buckets, &guess->longitude);
  if (v < 0)
    longitude_cell = kLastLongitudeByte - longitude_cell;
  entry[0] = static_cast<uint8_t>(longitude_cell);
  entry[1] = static_cast<uint8_t>(latitude_cell);
}

// Samples pixels k = first..last - 1 of a row whose quadrant row is i; j
// runs from the centre outward east of it and inward west of it.
template <bool kWest, bool kSouth>
void sample_run(const ViewFrame& view, const MeetingTerms* quadrant_row, int first, int last, int radius,
                const CellBuckets& buckets, CellGuess* guess, uint8_t* row) {
  // A copy the compiler can keep in registers.
  CellGuess last_cells = *guess;
  for (int k = first; k < last; ++k) {
    int j = kWest ? radius - 1 - k : k - radius;
    const MeetingTerms& terms = quadrant_row[j];
    uint8_t* entry = row + 2 * k;
    if (!terms.on_planet) {
      entry[0] = kOffPlanet;
      entry[1] = kOffPlanet;
      continue;
    }
    store_cell<kWest, kSouth>(view, terms, buckets, &last_cells, entry);
  }
  *guess = last_cells;
}

}  // namespace

ViewFrame make_view_frame(int radius, int phi, int theta) {
  ViewFrame view;
  view.radius = radius;
  view.model =
      radius * kViewDistance / std::sqrt(static_cast<double>(radius * radius) + kViewDistanceSquared);
  view.ct = degree_cosine(theta);
  view.st = degree_sine(theta);
  view.cp = degree_cosine(phi);
  view.sp = degree_sine(phi);
  view.model_squared = view.model * view.model;
  view.model_negated = -view.model;
  return view;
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

namespace {

// The sampling, with its console lines when report is set.
void sample(int radius, int phi, int theta, bool report, PixelTable* table) {
  ViewFrame view = make_view_frame(radius, phi, theta);

  for (int i = 0; i < radius; ++i)
    for (int j = 0; j < radius; ++j)
      quadrant[i][j] = make_terms(view, meet_sphere(view, j + 0.5, i + 0.5));

  int box = 2 * radius;
  if (report)
    console_print("Calculating %d lines\n", box);
  const CellBuckets& buckets = kCellBuckets;
  CellGuess guess;
  for (int r = 0; r < box; ++r) {
    uint8_t* row = table->bytes + r * kPixelTableRowBytes;
    bool south = r >= radius;
    const MeetingTerms* quadrant_row = quadrant[south ? r - radius : radius - 1 - r];
    if (south) {
      sample_run<true, true>(view, quadrant_row, 0, radius, radius, buckets, &guess, row);
      sample_run<false, true>(view, quadrant_row, radius, box, radius, buckets, &guess, row);
    } else {
      sample_run<true, false>(view, quadrant_row, 0, radius, radius, buckets, &guess, row);
      sample_run<false, false>(view, quadrant_row, radius, box, radius, buckets, &guess, row);
    }
    if (report)
      console_progress("   Line: %d\r", r);
  }
}

}  // namespace

void sample_sphere(int radius, int phi, int theta, PixelTable* table) {
  sample(radius, phi, theta, true, table);
}

void sample_sphere_quietly(int radius, int phi, int theta, PixelTable* table) {
  sample(radius, phi, theta, false, table);
}

int count_near_bound_cosines(int radius, int phi, int theta, PixelTable* table) {
  near_bound_cosines = 0;
  sample(radius, phi, theta, false, table);
  return near_bound_cosines;
}

int find_cosine_cell(double cosine) {
  int guess = 0;
  return cosine_to_cell(cosine, kCellBuckets, &guess);
}
