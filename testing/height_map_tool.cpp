// Writes a made-up height map for import: a 1024 x 512 grey PNG,
// equirectangular, of a few round continents with ridged coasts, the same
// on every run. It is the picture behind the README's imported globe.
//
// Usage: height_map_tool OUTPUT.png
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 512;

struct Bump {
  double longitude;  // degrees
  double latitude;
  double radius;  // degrees of arc
  double height;
};

constexpr Bump kBumps[] = {
    {20, 35, 28, 1.0},  {70, 10, 22, 0.8},   {150, -25, 30, 1.1}, {210, 40, 18, 0.7},
    {290, -5, 35, 1.2}, {320, -50, 15, 0.6}, {100, 70, 20, 0.5},  {250, -60, 25, 0.4},
};

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

double height_at(double longitude, double latitude) {
  double x = cos(latitude) * cos(longitude);
  double y = cos(latitude) * sin(longitude);
  double z = sin(latitude);
  double h = 0;
  for (const Bump& bump : kBumps) {
    double bx = cos(radians(bump.latitude)) * cos(radians(bump.longitude));
    double by = cos(radians(bump.latitude)) * sin(radians(bump.longitude));
    double bz = sin(radians(bump.latitude));
    double dot = x * bx + y * by + z * bz;
    double arc = acos(dot > 1 ? 1 : dot) / radians(bump.radius);
    h += bump.height * exp(-arc * arc);
  }
  // Ripples that wrap with the longitude make coasts and ridges.
  h += 0.08 * sin(7 * longitude + 3 * z) * cos(5 * latitude) + 0.05 * sin(13 * longitude - 11 * z);
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: height_map_tool OUTPUT.png\n");
    return 2;
  }
  std::vector<double> heights(static_cast<size_t>(kWidth) * kHeight);
  double lowest = 1e9;
  double highest = -1e9;
  for (int row = 0; row < kHeight; ++row) {
    for (int column = 0; column < kWidth; ++column) {
      double h = height_at(2 * std::numbers::pi * (column + 0.5) / kWidth,
                           std::numbers::pi / 2 - std::numbers::pi * (row + 0.5) / kHeight);
      heights[static_cast<size_t>(row * kWidth + column)] = h;
      lowest = h < lowest ? h : lowest;
      highest = h > highest ? h : highest;
    }
  }
  std::vector<uint8_t> pixels(heights.size());
  for (size_t i = 0; i < heights.size(); ++i)
    pixels[i] = static_cast<uint8_t>(lround(255 * (heights[i] - lowest) / (highest - lowest)));
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_GRAY;
  if (!png_image_write_to_file(&image, argv[1], 0, pixels.data(), 0, nullptr)) {
    fprintf(stderr, "height_map_tool: %s: %s\n", argv[1], image.message);
    return 1;
  }
  return 0;
}
