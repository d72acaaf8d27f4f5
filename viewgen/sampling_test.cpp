#include "viewgen/sampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "common/console.h"
#include "common/pi.h"
#include "testing/console_capture.h"

namespace {

struct Cell {
  int row, column;
  int longitude, latitude;
};

struct View {
  int radius, phi, theta;
};

class SamplingTest : public ::testing::Test {
 protected:
  // The announcement is not quiet; it is caught and left unread here.
  void SetUp() override { set_console_quiet(true); }

  void sample(const View& view) {
    memset(table.bytes, 0, sizeof table.bytes);
    sample_sphere(view.radius, view.phi, view.theta, &table);
  }

  int count_on_planet(int radius) const {
    int count = 0;
    for (int r = 0; r < 2 * radius; ++r)
      for (int k = 0; k < 2 * radius; ++k)
        count += on_planet(table, r, k);
    return count;
  }

  ConsoleCapture console_;
  PixelTable table;
};

// The pixel centres within the disc: x^2 + y^2 <= R^2 at half-unit positions.
int disc_pixels(int radius) {
  int count = 0;
  for (int r = 0; r < 2 * radius; ++r) {
    for (int k = 0; k < 2 * radius; ++k) {
      double x = k + 0.5 - radius, y = radius - 0.5 - r;
      count += x * x + y * y <= radius * radius;
    }
  }
  return count;
}

struct WorkedExample {
  View view;
  Cell cell;
};

const WorkedExample kWorkedExamples[] = {
    {{4, 0, 0}, {3, 3, 58, 58}},     {{4, 0, 0}, {3, 4, 69, 58}},       {{4, 0, 0}, {4, 3, 58, 69}},
    {{4, 0, 0}, {4, 4, 69, 69}},     {{4, 0, 0}, {0, 3, 53, 20}},       {{4, 0, 0}, {3, 0, 20, 58}},
    {{4, 0, 0}, {3, 7, 107, 58}},    {{4, 0, 0}, {7, 4, 74, 107}},      {{32, 0, 0}, {31, 31, 63, 63}},
    {{32, 0, 0}, {31, 32, 64, 63}},  {{32, 0, 0}, {32, 31, 63, 64}},    {{32, 0, 0}, {32, 32, 64, 64}},
    {{32, 0, 0}, {0, 31, 60, 7}},    {{32, 0, 0}, {31, 0, 7, 63}},      {{32, 0, 0}, {31, 63, 120, 63}},
    {{32, 0, 0}, {63, 32, 67, 120}}, {{32, 180, 0}, {31, 31, 192, 64}}, {{32, 180, 0}, {31, 32, 191, 64}},
    {{32, 0, 90}, {0, 31, 7, 64}},   {{32, 0, 90}, {31, 0, 60, 120}},   {{32, 0, 90}, {31, 31, 63, 64}},
};

// Every worked example lies well clear of a cell boundary, so each byte is
// exact whatever the precision of the arithmetic.
TEST_F(SamplingTest, WorkedExamples) {
  for (const WorkedExample& example : kWorkedExamples) {
    sample(example.view);
    const Cell& cell = example.cell;
    SCOPED_TRACE(testing::Message() << "R=" << example.view.radius << " phi=" << example.view.phi
                                    << " theta=" << example.view.theta << " entry (" << cell.row << ", "
                                    << cell.column << ")");
    EXPECT_EQ(longitude_byte(table, cell.row, cell.column), cell.longitude);
    EXPECT_EQ(latitude_byte(table, cell.row, cell.column), cell.latitude);
  }
}

// At phi 90 the middle pixels' longitude angles are a quarter and three
// quarters of pi, within rounding of cells 32 and 96: either neighbour will
// do there. Their latitude lies far from a boundary.
TEST_F(SamplingTest, MiddlePixelsFacingThePoleLieOnLongitudeBoundaries) {
  for (int radius : {4, 32, 64}) {
    sample({radius, 90, 0});
    int middle = radius;
    SCOPED_TRACE(testing::Message() << "R=" << radius);
    // Below the middle the far side faces the viewer and the bytes mirror.
    auto either = [](int byte, int low) { return byte == low || byte == low + 1; };
    EXPECT_TRUE(either(longitude_byte(table, middle - 1, middle - 1), 31));
    EXPECT_TRUE(either(longitude_byte(table, middle - 1, middle), 95));
    EXPECT_TRUE(either(longitude_byte(table, middle, middle - 1), 223));
    EXPECT_TRUE(either(longitude_byte(table, middle, middle), 159));
  }
  sample({4, 90, 0});
  EXPECT_EQ(latitude_byte(table, 3, 3), 120);
  EXPECT_EQ(latitude_byte(table, 3, 4), 120);
}

TEST_F(SamplingTest, OnPlanetCountDependsOnRadiusAlone) {
  const View kAngles[] = {{0, 0, 0}, {0, 90, 0}, {0, 37, -211}, {0, -359, 359}, {0, 180, 90}};
  for (int radius = 4; radius <= 64; radius += 4) {
    int expected = disc_pixels(radius);
    for (View view : kAngles) {
      view.radius = radius;
      sample(view);
      SCOPED_TRACE(testing::Message() << "R=" << radius << " phi=" << view.phi << " theta=" << view.theta);
      EXPECT_EQ(count_on_planet(radius), expected);
      EXPECT_FALSE(on_planet(table, 0, 0));
    }
  }
  EXPECT_EQ(disc_pixels(4), 52);
  sample({4, 0, 0});
  EXPECT_EQ(count_on_planet(4), 52);
}

TEST_F(SamplingTest, CellsLieOnTheMap) {
  sample({64, 123, -77});
  for (int r = 0; r < 128; ++r) {
    for (int k = 0; k < 128; ++k) {
      if (on_planet(table, r, k)) {
        EXPECT_LE(latitude_byte(table, r, k), 127) << r << ", " << k;
      }
    }
  }
}

TEST_F(SamplingTest, WritesOnlyTheBox) {
  memset(table.bytes, 0xAB, sizeof table.bytes);
  sample_sphere(8, 10, 20, &table);
  for (int r = 0; r < kPixelTableRows; ++r) {
    for (int byte = 0; byte < kPixelTableRowBytes; ++byte) {
      if (r < 16 && byte < 32)
        continue;
      ASSERT_EQ(table.bytes[r * kPixelTableRowBytes + byte], 0xAB) << r << ", " << byte;
    }
  }
}

TEST(SamplingConsoleTest, AnnouncesTheLinesAndCountsThemFromZero) {
  ConsoleCapture console;
  static PixelTable table;
  sample_sphere(4, 0, 0, &table);
  EXPECT_EQ(console.text(),
            "Calculating 8 lines\n"
            "   Line: 0\r   Line: 1\r   Line: 2\r   Line: 3\r"
            "   Line: 4\r   Line: 5\r   Line: 6\r   Line: 7\r");
}

TEST(SamplingConsoleTest, QuietHoldsTheLineBackAndDropsTheProgress) {
  ConsoleCapture console;
  set_console_quiet(true);
  static PixelTable table;
  sample_sphere(4, 0, 0, &table);
  EXPECT_EQ(console.text(), "");
  console_release();
  EXPECT_EQ(console.text(), "Calculating 8 lines\n");
}

TEST(SamplingConsoleTest, QuietSamplingPrintsNothingAndFillsTheSameTable) {
  ConsoleCapture console;
  static PixelTable loud, quiet;
  sample_sphere(24, 30, -45, &loud);
  std::string announced = console.text();
  sample_sphere_quietly(24, 30, -45, &quiet);
  EXPECT_EQ(console.text(), announced);
  EXPECT_EQ(memcmp(loud.bytes, quiet.bytes, sizeof loud.bytes), 0);
}

// The sampling steps one by one, each quantity a double, the inverse
// cosines taken every time: the sampler's shortcuts (one quadrant of ray
// meetings for all four, cells found by their bounds away from the
// boundaries) must give the very same bytes.
void sample_directly(int radius, int phi, int theta, int r, int k, uint8_t* longitude, uint8_t* latitude) {
  double model = radius * 2000.0 / std::sqrt(static_cast<double>(radius * radius) + 4000000.0);
  double turn = static_cast<double>(theta * kPi / 180), tilt = static_cast<double>(phi * kPi / 180);
  double ct = std::cos(turn), st = std::sin(turn), cp = std::cos(tilt), sp = std::sin(tilt);
  double x = k + 0.5 - radius, y = radius - 0.5 - r;
  double d = std::sqrt(x * x + y * y);
  if (d > radius) {
    *longitude = *latitude = 0xFF;
    return;
  }
  double kk = model * model;
  double s = std::sqrt((kk - d * d) * 4000000.0 + kk * d * d);
  double w = (4000000.0 - s) / (d * d + 4000000.0);
  double a = w * x, b = w * y, h = std::sqrt(kk - a * a - b * b);
  double p = a * ct - b * st * cp + h * st * sp;
  double q = a * st + b * ct * cp - h * ct * sp;
  double v = b * sp + h * cp;
  q = std::min(q, model);
  q = std::max(q, -model);
  double circle = std::sqrt(kk - q * q);
  double lat_angle = std::acos(q / model);
  p = std::min(p, circle);
  p = std::max(p, -circle);
  double lon_angle = std::acos(-p / circle);
  int lon = static_cast<int>(lon_angle * 128 / kPi), lat = static_cast<int>(lat_angle * 128 / kPi);
  lon = std::min(lon, 127);
  lat = std::min(lat, 127);
  if (v < 0)
    lon = 255 - lon;
  *longitude = static_cast<uint8_t>(lon);
  *latitude = static_cast<uint8_t>(lat);
}

TEST_F(SamplingTest, MatchesTheStepsTakenOneByOne) {
  const int kAngles[] = {-359, -270, -135, -1, 0, 45, 90, 180, 299};
  for (int radius : {4, 32, 60, 64}) {
    for (int phi : kAngles) {
      for (int theta : kAngles) {
        sample({radius, phi, theta});
        for (int r = 0; r < 2 * radius; ++r) {
          for (int k = 0; k < 2 * radius; ++k) {
            uint8_t longitude, latitude;
            sample_directly(radius, phi, theta, r, k, &longitude, &latitude);
            ASSERT_EQ(longitude_byte(table, r, k), longitude)
                << "R=" << radius << " phi=" << phi << " theta=" << theta << " (" << r << ", " << k << ")";
            ASSERT_EQ(latitude_byte(table, r, k), latitude)
                << "R=" << radius << " phi=" << phi << " theta=" << theta << " (" << r << ", " << k << ")";
          }
        }
      }
    }
  }
}

}  // namespace

// The written-out boundary cosines are the extended-precision cosines of the
// boundaries, rounded to double, and fall strictly, as the cell search needs.
TEST(CellBoundsTest, AreTheExtendedPrecisionCosines) {
  for (int n = 0; n <= 128; ++n) {
    ASSERT_EQ(kCellBoundCosines[n], static_cast<double>(std::cos(n * kPi / 128))) << n;
    if (n > 0) {
      ASSERT_LT(kCellBoundCosines[n], kCellBoundCosines[n - 1]) << n;
    }
  }
}

// The cell of acos(cosine) the long way: the angle in steps of the tools'
// pi, truncated at extended precision, pi itself folded onto cell 127.
int cell_the_long_way(double cosine) {
  long double steps = std::acos(cosine) * 128 / kPi;
  return std::min(static_cast<int>(steps), 127);
}

// Next to a bound the comparison with the rounded bound cosine and the
// truncated inverse cosine can disagree by a cell; the search must give the
// inverse cosine's cell there. Thousands of cosines a few ulps either side
// of the bounds take the other cell when the comparisons alone decide.
TEST(CellSearchTest, TakesTheInverseCosinesCellBesideEveryBound) {
  constexpr int kUlps = 2000;
  int probed = 0;
  for (int n = 0; n <= 128; ++n) {
    double below = kCellBoundCosines[n], above = kCellBoundCosines[n];
    for (int step = 0; step <= kUlps; ++step) {
      for (double cosine : {below, above}) {
        if (cosine < -1.0 || cosine > 1.0)
          continue;
        ASSERT_EQ(find_cosine_cell(cosine), cell_the_long_way(cosine))
            << "bound " << n << ", " << step << " ulps away: " << std::hexfloat << cosine;
        ++probed;
      }
      below = std::nextafter(below, -2.0);
      above = std::nextafter(above, 2.0);
    }
  }
  EXPECT_GT(probed, 500000);
}

// The views of the hard-case table are found by this count: a view whose
// samples all lie clear of the bounds counts none.
TEST(CellSearchTest, CountsTheCosinesTakenTheLongWay) {
  static PixelTable table, plain;
  EXPECT_GT(count_near_bound_cosines(48, 23, 0, &table), 0);
  sample_sphere_quietly(48, 23, 0, &plain);
  EXPECT_EQ(memcmp(table.bytes, plain.bytes, sizeof table.bytes), 0);
  EXPECT_GT(count_near_bound_cosines(64, 90, 0, &table), 0);
  EXPECT_EQ(count_near_bound_cosines(4, 0, 0, &table), 0);
}
