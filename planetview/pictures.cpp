#include "planetview/pictures.h"

#include <cstring>

#include "common/palette.h"
#include "gush/runner.h"

namespace {

constexpr int kPixelsPerPlaneByte = 4;
constexpr int kTurnSteps = kMapColumns;

// Copies a width x height picture into out, each pixel as a scale x scale
// square; out holds (width * scale) x (height * scale) indices.
void scale_up(const uint8_t* pixels, int width, int height, int scale, uint8_t* out) {
  size_t out_width = static_cast<size_t>(width) * scale;
  for (int y = 0; y < height; ++y) {
    uint8_t* first = out + static_cast<size_t>(y) * scale * out_width;
    for (int x = 0; x < width; ++x)
      memset(first + static_cast<size_t>(x) * scale, pixels[y * width + x], scale);
    for (int copy = 1; copy < scale; ++copy)
      memcpy(first + copy * out_width, first, out_width);
  }
}

}  // namespace

Picture make_map_picture(const uint8_t map[kMapSize], int scale) {
  Picture picture;
  picture.width = kMapColumns * scale;
  picture.height = kMapRows * scale;
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
  scale_up(map, kMapColumns, kMapRows, scale, picture.pixels.data());
  return picture;
}

void prepare_display(const uint8_t map[kMapSize], DisplayMemory* memory) {
  memory->source.assign(kSegmentSize, 0);
  lay_out_map(map, memory->source.data());
  // draw_disc clears the planes before every frame.
  for (std::vector<uint8_t>& plane : memory->planes)
    plane.resize(kSegmentSize);
}

int disc_side(const Gush& gush, int scale) { return 2 * gush.radius * scale; }

void draw_disc(const Gush& gush, int turn, int scale, DisplayMemory* memory, uint8_t* pixels) {
  uint8_t* planes[kGushPlanes];
  for (int i = 0; i < kGushPlanes; ++i) {
    memset(memory->planes[i].data(), kBackgroundColour, kSegmentSize);
    planes[i] = memory->planes[i].data();
  }
  uint16_t di0 = centred_box_offset(gush.radius);
  draw_frame(gush, memory->source.data(), static_cast<uint16_t>(turn), planes, di0);

  // The box's top-left corner on the screen, from the offset the display
  // gives its top-left pixel.
  int x0 = di0 % kPlaneRowBytes * kPixelsPerPlaneByte;
  int y0 = di0 / kPlaneRowBytes;
  int side = 2 * gush.radius;
  std::vector<uint8_t> box(static_cast<size_t>(side) * side);
  for (int r = 0; r < side; ++r) {
    int y = y0 + r;
    for (int k = 0; k < side; ++k) {
      int x = x0 + k;
      box[r * side + k] =
          memory->planes[x % kPixelsPerPlaneByte][y * kPlaneRowBytes + x / kPixelsPerPlaneByte];
    }
  }
  scale_up(box.data(), side, side, scale, pixels);
}

Picture make_disc_picture(const Gush& gush, const uint8_t map[kMapSize], int turn, int scale) {
  DisplayMemory memory;
  prepare_display(map, &memory);
  Picture picture;
  picture.width = picture.height = disc_side(gush, scale);
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
  draw_disc(gush, turn, scale, &memory, picture.pixels.data());
  return picture;
}

int spin_turn(int frame, int frame_count) { return frame * kTurnSteps / frame_count; }
