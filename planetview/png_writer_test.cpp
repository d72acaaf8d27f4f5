#include "planetview/png_writer.h"

#include <gtest/gtest.h>

#include "common/palette.h"
#include "testing/gushes.h"
#include "testing/pictures.h"

namespace {

TEST(EncodePngTest, EveryIndexDecodesToItsPaletteColour) {
  // Wider than tall and not a multiple of anything, so that a row stride or
  // an orientation slip shows.
  constexpr int kWidth = 27;
  constexpr int kHeight = 5;
  std::vector<uint8_t> indices(kWidth * kHeight);
  for (size_t i = 0; i < indices.size(); ++i)
    indices[i] = static_cast<uint8_t>(i % kPaletteSize);

  std::vector<uint8_t> png;
  std::string error;
  ASSERT_TRUE(encode_png(indices.data(), kWidth, kHeight, &png, &error)) << error;
  DecodedPng decoded = decode_png(png);
  ASSERT_TRUE(decoded.ok);
  EXPECT_TRUE(decoded.colour_mapped);
  ASSERT_EQ(decoded.width, kWidth);
  ASSERT_EQ(decoded.height, kHeight);
  for (size_t i = 0; i < indices.size(); ++i) {
    uint8_t rgb[3];
    palette_rgb(indices[i], rgb);
    for (size_t c = 0; c < 3; ++c)
      ASSERT_EQ(decoded.rgb[3 * i + c], rgb[c]) << "pixel " << i << " component " << c;
  }
}

TEST(EncodePngTest, LargePictureFitsTheBuffer) {
  // Incompressible content: the first guess at the size must still hold it.
  constexpr int kSide = 600;
  std::vector<uint8_t> indices(kSide * kSide);
  uint32_t state = 1;
  for (uint8_t& index : indices) {
    state = state * 1103515245u + 12345u;
    index = static_cast<uint8_t>((state >> 16) % kPaletteSize);
  }
  std::vector<uint8_t> png;
  std::string error;
  ASSERT_TRUE(encode_png(indices.data(), kSide, kSide, &png, &error)) << error;
  DecodedPng decoded = decode_png(png);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.width, kSide);
}

}  // namespace
