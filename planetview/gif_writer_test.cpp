#include "planetview/gif_writer.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include "common/palette.h"
#include "testing/gushes.h"
#include "testing/pictures.h"

namespace {

constexpr int kWidth = 7;
constexpr int kHeight = 3;

uint8_t pattern(int frame, int pixel) { return static_cast<uint8_t>((frame * 11 + pixel) % kPaletteSize); }

void fill_pattern(int frame, uint8_t* pixels) {
  for (int i = 0; i < kWidth * kHeight; ++i)
    pixels[i] = pattern(frame, i);
}

TEST(EncodeGifTest, FramesLoopDelaysAndColoursDecode) {
  GifLayout layout{kWidth, kHeight, 5, 4};
  std::vector<uint8_t> gif;
  std::string error;
  ASSERT_TRUE(encode_gif(layout, fill_pattern, &gif, &error)) << error;
  ASSERT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");

  DecodedGif decoded = decode_gif(gif);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.width, kWidth);
  EXPECT_EQ(decoded.height, kHeight);
  EXPECT_TRUE(decoded.loops_forever);
  ASSERT_EQ(decoded.frames.size(), 5u);
  for (int f = 0; f < 5; ++f) {
    const size_t frame = static_cast<size_t>(f);
    EXPECT_EQ(decoded.delays[frame], 4) << "frame " << f;
    for (int i = 0; i < kWidth * kHeight; ++i)
      ASSERT_EQ(decoded.frames[frame][static_cast<size_t>(i)], pattern(f, i))
          << "frame " << f << " pixel " << i;
  }
  ASSERT_GE(decoded.colours.size(), static_cast<size_t>(kPaletteSize));
  for (int c = 0; c < kPaletteSize; ++c) {
    uint8_t rgb[3];
    palette_rgb(c, rgb);
    EXPECT_EQ(decoded.colours[static_cast<size_t>(c)], std::vector<uint8_t>(rgb, rgb + 3)) << "colour " << c;
  }
}

// Each frame is a whole opaque picture left in place until the next one
// covers it: a frame restored to the background or to the previous frame,
// or with a transparent index, shows the wrong picture between frames in
// viewers that honour it.
TEST(EncodeGifTest, FramesAreWholeOpaqueAndLeftInPlace) {
  GifLayout layout{kWidth, kHeight, 3, 4};
  std::vector<uint8_t> gif;
  std::string error;
  ASSERT_TRUE(encode_gif(layout, fill_pattern, &gif, &error)) << error;
  DecodedGif decoded = decode_gif(gif);
  ASSERT_TRUE(decoded.ok);
  ASSERT_EQ(decoded.disposals.size(), 3u);
  for (size_t f = 0; f < 3; ++f) {
    EXPECT_EQ(decoded.disposals[f], DISPOSE_DO_NOT) << "frame " << f;
    EXPECT_EQ(decoded.transparent[f], NO_TRANSPARENT_COLOR) << "frame " << f;
    EXPECT_TRUE(decoded.whole_canvas[f]) << "frame " << f;
  }
}

TEST(EncodeGifTest, SingleFrameStillLoops) {
  GifLayout layout{kWidth, kHeight, 1, 100};
  std::vector<uint8_t> gif;
  std::string error;
  ASSERT_TRUE(encode_gif(layout, fill_pattern, &gif, &error)) << error;
  DecodedGif decoded = decode_gif(gif);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.frames.size(), 1u);
  EXPECT_TRUE(decoded.loops_forever);
  EXPECT_EQ(decoded.delays[0], 100);
}

TEST(EncodeGifTest, EachFrameIsFilledOnceInOrder) {
  std::vector<int> asked;
  GifLayout layout{kWidth, kHeight, 4, 4};
  std::vector<uint8_t> gif;
  std::string error;
  auto fill = [&](int frame, uint8_t* pixels) {
    asked.push_back(frame);
    fill_pattern(frame, pixels);
  };
  ASSERT_TRUE(encode_gif(layout, fill, &gif, &error)) << error;
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
