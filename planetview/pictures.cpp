#include "planetview/pictures.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// The four planes' bytes first..first+n-1 of one screen row, interleaved into
// 4n pixels: sixteen bytes of each plane at a time, then one at a time.
void interleave_planes(const uint8_t* const rows[kGushPlanes], int first, int n, uint8_t* out) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[0] + first + i));
    __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[1] + first + i));
    __m128i p2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2] + first + i));
    __m128i p3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[3] + first + i));
    __m128i low01 = _mm_unpacklo_epi8(p0, p1);
    __m128i low23 = _mm_unpacklo_epi8(p2, p3);
    __m128i high01 = _mm_unpackhi_epi8(p0, p1);
    __m128i high23 = _mm_unpackhi_epi8(p2, p3);
    __m128i* to = reinterpret_cast<__m128i*>(out + kPixelsPerPlaneByte * i);
    _mm_storeu_si128(to, _mm_unpacklo_epi16(low01, low23));
    _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low01, low23));
    _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(high01, high23));
    _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(high01, high23));
  }
  for (; i < n; ++i) {
    for (int plane = 0; plane < kGushPlanes; ++plane)
      out[kPixelsPerPlaneByte * i + plane] = rows[plane][first + i];
  }
}
#endif

// Fills a plane with the background colour. Sixteen bytes a store: the C
// library's fill takes one step a byte in the instruction counts the speed
// figures come from.
void clear_plane(uint8_t* plane) {
#if defined(__SSE2__)
  const __m128i background = _mm_set1_epi8(static_cast<char>(kBackgroundColour));
  __m128i* to = reinterpret_cast<__m128i*>(plane);
  for (uint32_t i = 0; i < kSegmentSize / sizeof(__m128i); i += 4) {
    _mm_storeu_si128(to + i, background);
    _mm_storeu_si128(to + i + 1, background);
    _mm_storeu_si128(to + i + 2, background);
    _mm_storeu_si128(to + i + 3, background);
  }
#else
  memset(plane, kBackgroundColour, kSegmentSize);
#endif
}

}  // namespace

void read_screen_by_pixel(const DisplayMemory& memory, int x, int y, int width, int height, uint8_t* out) {
  for (int r = 0; r < height; ++r) {
    for (int k = 0; k < width; ++k)
      out[r * width + k] = screen_pixel(memory, x + k, y + r);
  }
}

void read_screen(const DisplayMemory& memory, int x, int y, int width, int height, uint8_t* out) {
#if defined(__SSE2__)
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
#else
  read_screen_by_pixel(memory, x, y, width, height, out);
#endif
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
