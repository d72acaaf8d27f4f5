/*
 * Round trips through the PNG encoder: pictures built in memory are encoded by encode_png_rows,
 * decoded again by the testing helpers and compared with what went in. Indexed pictures pass
 * through encode_indices and then expect_colours, which compares palette colours because the
 * decoder hands back RGB. The grey test calls the encoder directly and compares samples and texts.
 */
#include "planetview/png_stream.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/palette.h"
#include "testing/pictures.h"

namespace {

std::vector<uint8_t> encode_indices(const std::vector<uint8_t>& indices, int width, int height) {
  PngLayout layout{.width = width, .height = height, .kind = PngKind::kIndexed, .texts = {}};
  std::vector<uint8_t> png;
  int asked = 0;
  encode_png_rows(
      layout,
      [&](int y, uint8_t* row) {
        // Compares and counts in one step, so a skipped, repeated or out-of-order row fails here;
        // the check after the call catches an encoder that stops early.
        EXPECT_EQ(y, asked++);
        std::copy_n(indices.begin() + static_cast<ptrdiff_t>(y) * width, width, row);
      },
      &png);
  EXPECT_EQ(asked, height);
  return png;
}

void expect_colours(const DecodedPng& decoded, const std::vector<uint8_t>& indices) {
  ASSERT_TRUE(decoded.ok);
  EXPECT_TRUE(decoded.colour_mapped);
  ASSERT_EQ(decoded.rgb.size(), 3 * indices.size());
  // Mismatches are counted rather than asserted one by one, so a broken picture gives one failure,
  // not thousands. The size check above keeps the indexing in range.
  size_t wrong = 0;
  for (size_t i = 0; i < indices.size(); ++i) {
    uint8_t rgb[3];
    palette_rgb(indices[i], rgb);
    wrong +=
        decoded.rgb[3 * i] != rgb[0] || decoded.rgb[3 * i + 1] != rgb[1] || decoded.rgb[3 * i + 2] != rgb[2];
  }
  EXPECT_EQ(wrong, 0u);
}

// libpng reads back every index: a mixed map, and pictures that exercise the
// matches (long runs, rows that repeat from far back, the window's end and
// the longest match) and their absence (no byte like its neighbours).
TEST(PngStreamTest, IndexedPicturesDecodeToTheirIndices) {
  struct Case {
    const char* name;
    int width, height;
    uint8_t (*index)(int x, int y);
  };
  // One pixel gives two stream bytes, filter and index, too short for a three-byte match. The
  // 300-column runs exceed the longest match, 258. In the 16384-wide case a row takes 16385 bytes,
  // so rows of equal parity lie 32770 bytes apart, just past the 32768-byte window.
  const Case kCases[] = {
      {"one pixel", 1, 1, [](int, int) { return uint8_t{80}; }},
      {"mixed", 256, 128,
       [](int x, int y) { return static_cast<uint8_t>(1 + (x * 7919 + y * 104729) % 80); }},
      {"runs", 4096, 64, [](int x, int y) { return static_cast<uint8_t>(1 + (x / 300 + y / 5) % 80); }},
      {"rows from 32 KB back", 16384, 9,
       [](int x, int y) { return static_cast<uint8_t>(1 + ((x * 31 + (y % 2) * 17) % 997) % 80); }},
      {"noise", 700, 50,
       [](int x, int y) {
         uint32_t v = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
         v ^= v >> 13;
         v *= 0x5bd1e995u;
         v ^= v >> 15;
         return static_cast<uint8_t>(v % 81);
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> indices;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        indices.push_back(c.index(x, y));
    std::vector<uint8_t> png = encode_indices(indices, c.width, c.height);
    DecodedPng decoded = decode_png(png);
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(decoded.height, c.height);
    expect_colours(decoded, indices);
  }
}

TEST(PngStreamTest, Grey16SamplesAndTextsComeBack) {
  const int kWidth = 1000, kHeight = 77;
  std::vector<uint16_t> samples;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
      // The first 40 rows are a ramp reaching at most 999 * 65 + 39 * 3 = 65052, so it never wraps
      // and each sample is 3 above the one over it. Later rows wrap and keep the low 16 bits.
      samples.push_back(
          static_cast<uint16_t>(y < 40 ? ux * 65 + uy * 3 : (ux * 40503u + uy * 7u) ^ (ux << 3)));
    }
  PngLayout layout{.width = kWidth,
                   .height = kHeight,
                   .kind = PngKind::kGrey16,
                   .texts = {{"first", "one"}, {"second", "min=-3 max=4"}}};
  EXPECT_EQ(png_row_bytes(layout), 2u * kWidth);
  std::vector<uint8_t> png;
  encode_png_rows(
      layout,
      [&](int y, uint8_t* row) {
        for (int x = 0; x < kWidth; ++x) {
          uint16_t v = samples[static_cast<size_t>(y * kWidth + x)];
          // High byte first, as kGrey16 requires: 0x1234 is stored as 0x12, 0x34.
          row[2 * x] = static_cast<uint8_t>(v >> 8);
          row[2 * x + 1] = static_cast<uint8_t>(v);
        }
      },
      &png);
  DecodedGrey16 decoded = decode_grey16_png(png);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.width, kWidth);
  EXPECT_EQ(decoded.height, kHeight);
  EXPECT_EQ(decoded.samples, samples);
  std::vector<std::pair<std::string, std::string>> expected = {{"first", "one"}, {"second", "min=-3 max=4"}};
  EXPECT_EQ(decoded.texts, expected);
}

// A picture with wide flat areas, as a map has, comes out much smaller than
// its rows.
TEST(PngStreamTest, FlatAreasCompress) {
  const int kWidth = 2048, kHeight = 1024;
  std::vector<uint8_t> indices;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      indices.push_back(static_cast<uint8_t>(1 + ((x + y / 3) / 97 + (x * x + y) / 50000) % 80));
  std::vector<uint8_t> png = encode_indices(indices, kWidth, kHeight);
  // 2048 * 1024 indices must fit in under 209715 bytes.
  EXPECT_LT(png.size(), indices.size() / 10);
  expect_colours(decode_png(png), indices);
}

}  // namespace
