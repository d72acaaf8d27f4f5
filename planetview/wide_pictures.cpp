#include "planetview/wide_pictures.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "common/palette.h"
#include "common/pi.h"
#include "gush/format.h"
#include "planetview/png_stream.h"
#include "viewgen/sampling.h"

namespace {

PngLayout indexed_layout(int width, int height) {
  return {.width = width, .height = height, .kind = PngKind::kIndexed, .texts = {}};
}

// The cell of an angle in 0..pi among cells per half turn: the angle times
// cells over the tools' pi at extended precision, truncated, pi itself
// folded onto the last cell. At 128 cells this is the sphere sampling's.
int angle_to_cell(double angle, int cells) {
  long double steps = static_cast<long double>(angle) * cells / kPi;
  int cell = static_cast<int>(static_cast<double>(steps));
  if (cell > steps)
    --cell;
  return cell >= cells ? cells - 1 : cell;
}

// The sphere sampling's steps for one point of the box, x east and y north
// of its centre, with the same products and roundings: where the eye's ray
// meets the sphere, the point turned by the view, and the cells of its
// latitude and longitude. A point on the axis through the poles has no
// longitude of its own and takes the last one found, as the sampling does.
bool sample_point(const ViewFrame& view, double x, double y, int half_turn_cells, int* latitude,
                  int* longitude) {
  RayMeeting meeting = meet_sphere(view, x, y);
  if (!meeting.on_planet)
    return false;
  double a = meeting.a, b = meeting.b, h = meeting.h;
  double p = a * view.ct - b * view.st * view.cp + h * view.st * view.sp;
  double q = a * view.st + b * view.ct * view.cp - h * view.ct * view.sp;
  double v = b * view.sp + h * view.cp;
  q = q > view.model ? view.model : q;
  q = -view.model > q ? -view.model : q;
  double circle = std::sqrt(view.model_squared - q * q);
  *latitude = angle_to_cell(std::acos(q / view.model), half_turn_cells);
  p = p > circle ? circle : p;
  p = -circle > p ? -circle : p;
  double cosine = -p / circle;
  if (cosine == cosine) {
    *longitude = angle_to_cell(std::acos(cosine), half_turn_cells);
    if (v < 0)
      *longitude = 2 * half_turn_cells - 1 - *longitude;
  }
  return true;
}

}  // namespace

int heights_step(const WideHeights& heights) {
  int span = heights.extremes.max - heights.extremes.min;
  return span == 0 ? 1 : UINT16_MAX / span;
}

std::string heights_text(const WideHeights& heights) {
  char text[96];
  snprintf(text, sizeof text, "min=%d max=%d base=%d step=%d", heights.extremes.min, heights.extremes.max,
           heights.base_level, heights_step(heights));
  return text;
}

void encode_wide_map(uint16_t seed, int width, std::vector<uint8_t>* png) {
  WideHeights heights;
  strike_wide_heights(seed, width, &heights);
  encode_png_rows(
      indexed_layout(heights.width, heights.height),
      [&](int y, uint8_t* row) { classify_wide_row(heights, y, row); }, png);
}

void encode_wide_heights(uint16_t seed, int width, std::vector<uint8_t>* png) {
  WideHeights heights;
  strike_wide_heights(seed, width, &heights);
  int step = heights_step(heights);
  PngLayout layout = {.width = heights.width,
                      .height = heights.height,
                      .kind = PngKind::kGrey16,
                      .texts = {{kHeightsKeyword, heights_text(heights)}}};
  encode_png_rows(
      layout,
      [&](int y, uint8_t* row) {
        const int16_t* cells =
            heights.cells.data() + static_cast<size_t>(y) * static_cast<size_t>(heights.width);
        for (int x = 0; x < heights.width; ++x) {
          auto grey = static_cast<uint16_t>((cells[x] - heights.extremes.min) * step);
          row[2 * x] = static_cast<uint8_t>(grey >> 8);
          row[2 * x + 1] = static_cast<uint8_t>(grey);
        }
      },
      png);
}

void encode_scaled_map(const uint8_t map[kMapSize], int width, std::vector<uint8_t>* png) {
  int height = width / 2;
  encode_png_rows(
      indexed_layout(width, height),
      [&](int y, uint8_t* row) {
        const uint8_t* cells = map + static_cast<ptrdiff_t>(y * kMapRows / height) * kMapColumns;
        for (int x = 0; x < width; ++x)
          row[x] = cells[x * kMapColumns / width];
      },
      png);
}

int globe_map_width(int size) {
  int columns = (22 * size + 7 * kTurns - 1) / (7 * kTurns) * kTurns;
  return columns < kWidestWidth ? columns : kWidestWidth;
}

void encode_globe(const uint8_t* classes, int width, const GlobeView& view, std::vector<uint8_t>* png) {
  ViewFrame frame = make_view_frame(view.radius, view.phi, view.theta);
  int half_turn = width / 2;
  int shift = view.turn * (width / kTurns);
  double r = view.radius;
  double size = view.size;
  int longitude = 0;
  encode_png_rows(
      indexed_layout(view.size, view.size),
      [&](int i, uint8_t* row) {
        double y = r - (2 * i + 1) * r / size;
        for (int k = 0; k < view.size; ++k) {
          double x = (2 * k + 1) * r / size - r;
          int latitude = 0;
          if (!sample_point(frame, x, y, half_turn, &latitude, &longitude)) {
            row[k] = kBackgroundColour;
            continue;
          }
          int column = (longitude + shift) % width;
          row[k] = classes[static_cast<size_t>(latitude) * static_cast<size_t>(width) +
                           static_cast<size_t>(column)];
        }
      },
      png);
}

void encode_seed_globe(uint16_t seed, const GlobeView& view, std::vector<uint8_t>* png) {
  WideHeights heights;
  strike_wide_heights(seed, globe_map_width(view.size), &heights);
  int width = heights.width;
  encode_globe(classify_wide_heights(&heights), width, view, png);
}
