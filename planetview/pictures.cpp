#include "planetview/pictures.h"

#include <cstring>

#include "common/palette.h"
#include "gush/runner.h"

namespace {

// Copies a width x height picture into out, each pixel as a scale x scale
// square; out holds (width * scale) x (height * scale) indices.
void scale_up(const uint8_t* pixels, size_t width, size_t height, size_t scale, uint8_t* out) {
  size_t out_width = width * scale;
  if (scale == 1) {
    memcpy(out, pixels, out_width * height);
    return;
  }
  for (size_t y = 0; y < height; ++y) {
    uint8_t* first = out + y * scale * out_width;
    const uint8_t* line = pixels + y * width;
    for (size_t i = 0; i < out_width; ++i)
      first[i] = line[i / scale];
    for (size_t copy = 1; copy < scale; ++copy)
      memcpy(first + copy * out_width, first, out_width);
  }
}

// The number of pixels of a width x height picture; both are counts, never
// negative.
size_t pixel_count(int width, int height) { return static_cast<size_t>(width) * static_cast<size_t>(height); }

uint8_t screen_pixel(const DisplayMemory& memory, int x, int y) {
  return memory.planes[static_cast<size_t>(x % kPixelsPerPlaneByte)]
                      [static_cast<size_t>(y * kPlaneRowBytes + x / kPixelsPerPlaneByte)];
}

// Sixteen bytes as one value: GCC and Clang make SSE2 of it on x86-64 and
// SIMD128 in WebAssembly, so every target takes this one path.
typedef uint8_t Bytes16 __attribute__((vector_size(16)));

Bytes16 load16(const uint8_t* from) {
  Bytes16 bytes;
  memcpy(&bytes, from, sizeof bytes);
  return bytes;
}

void store16(uint8_t* to, Bytes16 bytes) { memcpy(to, &bytes, sizeof bytes); }

// The four planes' bytes first..first+n-1 of one screen row, interleaved into
// 4n pixels: sixteen bytes of each plane at a time (pairs of planes byte by
// byte, then the pairs two bytes by two), then one at a time.
void interleave_planes(const uint8_t* const rows[kGushPlanes], int first, int n, uint8_t* out) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    Bytes16 p0 = load16(rows[0] + first + i);
    Bytes16 p1 = load16(rows[1] + first + i);
    Bytes16 p2 = load16(rows[2] + first + i);
    Bytes16 p3 = load16(rows[3] + first + i);
    Bytes16 low01 = __builtin_shufflevector(p0, p1, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    Bytes16 low23 = __builtin_shufflevector(p2, p3, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    Bytes16 high01 =
        __builtin_shufflevector(p0, p1, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    Bytes16 high23 =
        __builtin_shufflevector(p2, p3, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    uint8_t* to = out + kPixelsPerPlaneByte * i;
    store16(to,
            __builtin_shufflevector(low01, low23, 0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20, 21, 6, 7, 22, 23));
    store16(to + 16, __builtin_shufflevector(low01, low23, 8, 9, 24, 25, 10, 11, 26, 27, 12, 13, 28, 29, 14,
                                             15, 30, 31));
    store16(to + 32,
            __builtin_shufflevector(high01, high23, 0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20, 21, 6, 7, 22, 23));
    store16(to + 48, __builtin_shufflevector(high01, high23, 8, 9, 24, 25, 10, 11, 26, 27, 12, 13, 28, 29, 14,
                                             15, 30, 31));
  }
  for (; i < n; ++i) {
    for (int plane = 0; plane < kGushPlanes; ++plane)
      out[kPixelsPerPlaneByte * i + plane] = rows[plane][first + i];
  }
}

// Fills a plane with the background colour. Sixteen bytes a store: the C
// library's fill takes one step a byte in the instruction counts the speed
// figures come from.
void clear_plane(uint8_t* plane) {
  const Bytes16 background = Bytes16{} + static_cast<uint8_t>(kBackgroundColour);
  for (uint32_t i = 0; i < kSegmentSize; i += 64) {
    store16(plane + i, background);
    store16(plane + i + 16, background);
    store16(plane + i + 32, background);
    store16(plane + i + 48, background);
  }
}

}  // namespace

void read_screen_by_pixel(const DisplayMemory& memory, int x, int y, int width, int height, uint8_t* out) {
  for (int r = 0; r < height; ++r) {
    for (int k = 0; k < width; ++k)
      out[r * width + k] = screen_pixel(memory, x + k, y + r);
  }
}

void read_screen(const DisplayMemory& memory, int x, int y, int width, int height, uint8_t* out) {
  // A row is a ragged start up to a multiple of four, whole plane bytes of
  // four pixels each, and a ragged end.
  int lead = (kPixelsPerPlaneByte - x % kPixelsPerPlaneByte) % kPixelsPerPlaneByte;
  if (lead > width)
    lead = width;
  int groups = (width - lead) / kPixelsPerPlaneByte;
  int body = groups * kPixelsPerPlaneByte;
  for (int r = 0; r < height; ++r) {
    int row = (y + r) * kPlaneRowBytes;
    uint8_t* line = out + pixel_count(r, width);
    const uint8_t* rows[kGushPlanes];
    for (int plane = 0; plane < kGushPlanes; ++plane)
      rows[plane] = memory.planes[plane].data() + row;
    for (int k = 0; k < lead; ++k)
      line[k] = screen_pixel(memory, x + k, y + r);
    interleave_planes(rows, (x + lead) / kPixelsPerPlaneByte, groups, line + lead);
    for (int k = lead + body; k < width; ++k)
      line[k] = screen_pixel(memory, x + k, y + r);
  }
}

Picture make_map_picture(const uint8_t map[kMapSize], int scale) {
  Picture picture;
  picture.width = kMapColumns * scale;
  picture.height = kMapRows * scale;
  picture.pixels.resize(pixel_count(picture.width, picture.height));
  scale_up(map, kMapColumns, kMapRows, static_cast<size_t>(scale), picture.pixels.data());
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

void draw_screen(const Gush& gush, int turn, DisplayMemory* memory) {
  uint8_t* planes[kGushPlanes];
  for (int i = 0; i < kGushPlanes; ++i) {
    clear_plane(memory->planes[i].data());
    planes[i] = memory->planes[i].data();
  }
  draw_frame(gush, memory->source.data(), static_cast<uint16_t>(turn), planes,
             centred_box_offset(gush.radius));
}

void draw_disc(const Gush& gush, int turn, int scale, DisplayMemory* memory, uint8_t* pixels) {
  draw_screen(gush, turn, memory);
  int x0 = box_left(gush.radius);
  int y0 = box_top(gush.radius);
  int side = 2 * gush.radius;
  if (scale == 1) {
    read_screen(*memory, x0, y0, side, side, pixels);
    return;
  }
  std::vector<uint8_t> box(pixel_count(side, side));
  read_screen(*memory, x0, y0, side, side, box.data());
  scale_up(box.data(), static_cast<size_t>(side), static_cast<size_t>(side), static_cast<size_t>(scale),
           pixels);
}

Picture make_disc_picture(const Gush& gush, const uint8_t map[kMapSize], int turn, int scale) {
  DisplayMemory memory;
  prepare_display(map, &memory);
  Picture picture;
  picture.width = picture.height = disc_side(gush, scale);
  picture.pixels.resize(pixel_count(picture.width, picture.height));
  draw_disc(gush, turn, scale, &memory, picture.pixels.data());
  return picture;
}

int spin_turn(int frame, int frame_count) { return frame * kTurns / frame_count; }
