#include "planetview/import_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/palette.h"
#include "mapgen/map_maker.h"

namespace {

// The samples of a width x height picture of channels 8-bit samples a pixel,
// each sample value(x, y, channel).
template <typename Value>
std::vector<uint8_t> picture(uint32_t width, uint32_t height, int channels, Value value) {
  std::vector<uint8_t> samples;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c)
        samples.push_back(static_cast<uint8_t>(value(x, y, c)));
    }
  }
  return samples;
}

std::vector<uint8_t> map_of(const std::vector<uint8_t>& samples, const SampleLayout& layout,
                            const ImportOptions& options = ImportOptions()) {
  std::vector<uint8_t> map(kMapSize, 0xee);
  std::string reason;
  EXPECT_EQ(import_samples(samples.data(), layout, options, map.data(), &reason), ImportResult::kDone)
      << reason;
  return map;
}

// What the browser hands over (8-bit RGBA) gives the map of the same grey
// levels, alpha whatever it is; a seed's classes as levels come back.
TEST(ImportSamplesTest, RgbaOfGreyLevelsIsTheGreyMap) {
  std::vector<uint8_t> expected(kMapSize);
  make_map(4321, expected.data());
  auto level = [&](uint32_t x, uint32_t y) {
    return ((uint32_t{expected[(y / 2) * 256 + x / 2]} - 1) * 255 + 78) / 79;
  };
  SampleLayout grey{512, 256, 1, 1};
  SampleLayout rgba{512, 256, 4, 1};
  EXPECT_EQ(map_of(picture(512, 256, 1, [&](uint32_t x, uint32_t y, int) { return level(x, y); }), grey),
            expected);
  EXPECT_EQ(map_of(picture(512, 256, 4,
                           [&](uint32_t x, uint32_t y, int c) {
                             return c == 3 ? (x * 7) & 255 : level(x, y);
                           }),
                   rgba),
            expected);
}

// Rows handed over in passes, every pass from the top and its pixels apart,
// sum as the whole rows do, at sizes from far below the map's to above it.
TEST(HeightSumsTest, PassesSumAsWholeRows) {
  struct Pass {
    uint32_t first_column, column_step, first_row, row_step;
  };
  const Pass kPasses[] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                          {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};
  const uint32_t kSizes[][2] = {{2, 1}, {3, 7}, {5, 3}, {9, 130}, {300, 150}, {600, 100}};
  for (const auto& size : kSizes) {
    uint32_t width = size[0];
    uint32_t height = size[1];
    SampleLayout layout{width, height, 3, 1};
    std::vector<uint8_t> samples = picture(width, height, 3, [](uint32_t x, uint32_t y, int c) {
      return (x * 37 + y * 11 + static_cast<uint32_t>(c) * 101) % 256;
    });
    ImportOptions options;
    options.stretch = true;
    std::vector<uint8_t> whole = map_of(samples, layout, options);

    HeightSums sums(layout);
    for (const Pass& pass : kPasses) {
      std::vector<uint8_t> row;
      for (uint32_t y = pass.first_row; y < height; y += pass.row_step) {
        row.clear();
        uint32_t count = 0;
        for (uint32_t x = pass.first_column; x < width; x += pass.column_step, ++count)
          row.insert(row.end(), &samples[(y * width + x) * 3], &samples[(y * width + x) * 3 + 3]);
        if (count > 0)
          sums.add_row(row.data(), count, pass.first_column, pass.column_step, y);
      }
      sums.end_pass();
    }
    std::vector<uint8_t> passed(kMapSize);
    sums.classify(-1, passed.data());
    EXPECT_EQ(passed, whole) << width << " x " << height;
  }
}

// 16-bit samples count as they are, most significant byte first: a level
// of 257 g is the 8-bit level g, and a sea level scales with them.
TEST(ImportSamplesTest, SixteenBitSamplesAsTheyAre) {
  auto level = [](uint32_t x, uint32_t) { return x; };
  std::vector<uint8_t> eight = picture(256, 128, 1, [&](uint32_t x, uint32_t y, int) { return level(x, y); });
  std::vector<uint8_t> sixteen =
      picture(256, 128, 2, [&](uint32_t x, uint32_t y, int) { return level(x, y); });  // 257 g
  ImportOptions options;
  options.sea_level = 100;
  std::vector<uint8_t> map = map_of(eight, SampleLayout{256, 128, 1, 1}, options);
  EXPECT_EQ(map_of(sixteen, SampleLayout{256, 128, 1, 2}, options), map);
  EXPECT_EQ(map[99], kFirstLandClass - 1);
  EXPECT_EQ(map[100], kFirstLandClass);
}

TEST(ImportSamplesTest, ASizeOutsideTheLimitsLeavesTheMap) {
  std::vector<uint8_t> samples(600, 9);
  std::vector<uint8_t> map(kMapSize, 0xee);
  std::string reason;
  EXPECT_EQ(import_samples(samples.data(), SampleLayout{30, 20, 1, 1}, ImportOptions(), map.data(), &reason),
            ImportResult::kNotTwoToOne);
  EXPECT_EQ(reason, "30 x 20 pixels, not twice as wide as high (--stretch takes it all the same)");
  EXPECT_EQ(import_samples(samples.data(), SampleLayout{1, 600, 1, 1}, ImportOptions(), map.data(), &reason),
            ImportResult::kTooSmall);
  EXPECT_EQ(map, std::vector<uint8_t>(kMapSize, 0xee));
}

}  // namespace
