#include "planetview/wide_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "mapgen/map_maker.h"
#include "planetview/import.h"
#include "planetview/pictures.h"
#include "planetview/png_writer.h"
#include "testing/gushes.h"
#include "testing/pictures.h"
#include "testing/scratch.h"

namespace {

// Seeds whose heights lie on both sides of 0, as nearly every seed's do.
constexpr uint16_t kSeeds[] = {0, 1, 2, 7, 1994, 31337, 65535};

// Seeds whose heights all lie on one side of 0, where the map maker's range
// reaches past the grid's own to 0: above it (165, 246, 65517) and below it
// (291, 998, 1013); and seeds whose lowest (21947) or highest (23950) cell
// lies at 0 itself.
constexpr uint16_t kOneSidedSeeds[] = {165, 246, 65517, 291, 998, 1013, 21947, 23950};

std::vector<uint8_t> seed_map(uint16_t seed) {
  std::vector<uint8_t> map(kMapSize);
  make_map(seed, map.data());
  return map;
}

std::vector<uint8_t> libpng_picture(const Picture& picture) {
  std::vector<uint8_t> png;
  std::string error;
  EXPECT_TRUE(encode_png(picture.pixels.data(), picture.width, picture.height, &png, &error)) << error;
  return png;
}

// Pixels as libpng reads them back, whichever encoder wrote them.
std::vector<uint8_t> rgb_of(const std::vector<uint8_t>& png) {
  DecodedPng decoded = decode_png(png);
  EXPECT_TRUE(decoded.ok);
  return decoded.rgb;
}

std::vector<uint8_t> import_bytes(const ScratchFolder& folder, const std::vector<uint8_t>& png) {
  std::string path = folder.path("heights.png");
  EXPECT_TRUE(write_bytes(path, png));
  std::vector<uint8_t> map(kMapSize);
  PictureFacts facts;
  std::string error;
  EXPECT_EQ(import_picture(path.c_str(), ImportOptions(), map.data(), &facts, &error), ImportResult::kDone)
      << error;
  return map;
}

TEST(WidePicturesTest, Width256IsPlanetviewMapOfTheSeedsMapFile) {
  for (uint16_t seed : kSeeds) {
    std::vector<uint8_t> png;
    encode_wide_map(seed, kNarrowestWidth, &png);
    std::vector<uint8_t> map = seed_map(seed);
    EXPECT_EQ(rgb_of(png), rgb_of(libpng_picture(make_map_picture(map.data(), 1)))) << "seed " << seed;
  }
}

// The picture's text gives import the map maker's range, so the classes
// come back whichever side of 0 the heights lie.
TEST(WidePicturesTest, Heights256ImportToTheSeedsMapFile) {
  ScratchFolder folder;
  std::vector<uint16_t> seeds(std::begin(kSeeds), std::end(kSeeds));
  seeds.insert(seeds.end(), std::begin(kOneSidedSeeds), std::end(kOneSidedSeeds));
  for (uint16_t seed : seeds) {
    std::vector<uint8_t> png;
    encode_wide_heights(seed, kNarrowestWidth, &png);
    EXPECT_EQ(import_bytes(folder, png), seed_map(seed)) << "seed " << seed;
  }
}

// A run of seeds taken as they come, one-sided ones (65517 and others)
// among them.
TEST(WidePicturesTest, Heights256ImportToTheSeedsMapFileForEverySeedOfARun) {
  ScratchFolder folder;
  int one_sided = 0;
  for (int seed = 65472; seed <= 65535; ++seed) {
    WideHeights heights;
    strike_wide_heights(static_cast<uint16_t>(seed), kNarrowestWidth, &heights);
    auto [lowest, highest] = std::minmax_element(heights.cells.begin(), heights.cells.end());
    one_sided += *lowest > 0 || *highest < 0;
    std::vector<uint8_t> png;
    encode_wide_heights(static_cast<uint16_t>(seed), kNarrowestWidth, &png);
    ASSERT_EQ(import_bytes(folder, png), seed_map(static_cast<uint16_t>(seed))) << "seed " << seed;
  }
  EXPECT_GT(one_sided, 0);
}

// The text chunk undoes the grey levels: min + grey / step is every cell's
// height, and the range and base level are the grid's.
TEST(WidePicturesTest, HeightsTextRecoversTheRawHeights) {
  for (int width : {256, 1000}) {
    WideHeights heights;
    strike_wide_heights(1994, width, &heights);
    std::vector<uint8_t> png;
    encode_wide_heights(1994, width, &png);
    DecodedGrey16 decoded = decode_grey16_png(png);
    ASSERT_TRUE(decoded.ok);
    ASSERT_EQ(decoded.texts.size(), 1u);
    EXPECT_EQ(decoded.texts[0].first, kHeightsKeyword);
    int min = 0, max = 0, base = 0, step = 0;
    ASSERT_EQ(sscanf(decoded.texts[0].second.c_str(), "min=%d max=%d base=%d step=%d", &min, &max, &base,
                     &step),
              4);
    EXPECT_EQ(min, heights.extremes.min);
    EXPECT_EQ(max, heights.extremes.max);
    EXPECT_EQ(base, heights.base_level);
    EXPECT_EQ(step, 65535 / (max - min));
    ASSERT_EQ(decoded.samples.size(), heights.cells.size());
    size_t wrong = 0;
    for (size_t i = 0; i < heights.cells.size(); ++i)
      wrong += min + decoded.samples[i] / step != heights.cells[i] || decoded.samples[i] % step != 0;
    EXPECT_EQ(wrong, 0u) << "width " << width;
  }
}

// The same planet, sharper: the heights of the 2048 grid, area-averaged back
// onto 256 x 128 by import, land within two classes of the seed's map on
// nearly every cell (about 96 % for these seeds).
TEST(WidePicturesTest, Heights2048ImportCloseToTheSeedsMap) {
  ScratchFolder folder;
  for (uint16_t seed : {uint16_t{1}, uint16_t{7}, uint16_t{31337}}) {
    std::vector<uint8_t> png;
    encode_wide_heights(seed, 2048, &png);
    std::vector<uint8_t> imported = import_bytes(folder, png);
    std::vector<uint8_t> map = seed_map(seed);
    int close = 0;
    for (int i = 0; i < kMapSize; ++i)
      close += std::abs(imported[static_cast<size_t>(i)] - map[static_cast<size_t>(i)]) <= 2;
    RecordProperty("within_two_classes_seed_" + std::to_string(seed), close);
    EXPECT_GE(close, kMapSize * 9 / 10) << "seed " << seed << ": " << close << " of " << kMapSize;
  }
}

TEST(WidePicturesTest, ScaledMapFileShowsEachCellAsABlock) {
  std::vector<uint8_t> map = make_test_map();
  std::vector<uint8_t> png;
  encode_scaled_map(map.data(), 512, &png);
  EXPECT_EQ(rgb_of(png), rgb_of(libpng_picture(make_map_picture(map.data(), 2))));
  encode_scaled_map(map.data(), 256, &png);
  EXPECT_EQ(rgb_of(png), rgb_of(libpng_picture(make_map_picture(map.data(), 1))));
  encode_scaled_map(map.data(), 300, &png);
  DecodedPng odd = decode_png(png);
  EXPECT_EQ(odd.width, 300);
  EXPECT_EQ(odd.height, 150);
}

// At size 2R from the 256-wide map the poster is the display's disc, pixel
// for pixel, for views all round and turns of the map.
TEST(WidePicturesTest, GlobeAt2RIsTheDisc) {
  struct View {
    int radius, phi, theta, turn;
  };
  const View kViews[] = {{4, 0, 0, 0},    {8, 90, 0, 3},      {16, -90, 45, 255}, {32, 20, 30, 128},
                         {64, 20, 30, 0}, {64, 359, -359, 7}, {40, 45, 180, 64},  {12, -30, 270, 200},
                         {64, 90, 90, 1}, {28, 180, 0, 99}};
  for (uint16_t seed : {uint16_t{1}, uint16_t{65535}}) {
    std::vector<uint8_t> map = seed_map(seed);
    for (const View& v : kViews) {
      Gush gush = decode(view_gush(v.radius, v.phi, v.theta));
      Picture disc = make_disc_picture(gush, map.data(), v.turn, 1);
      std::vector<uint8_t> png;
      encode_globe(map.data(), kMapColumns, {v.radius, v.phi, v.theta, v.turn, 2 * v.radius}, &png);
      EXPECT_EQ(rgb_of(png), rgb_of(libpng_picture(disc)))
          << "seed " << seed << " radius " << v.radius << " phi " << v.phi << " theta " << v.theta << " turn "
          << v.turn;
    }
  }
}

// A poster from a seed samples the map struck at its own width; at a size
// whose width is 256 that is the seed's map file's poster.
TEST(WidePicturesTest, SeedGlobeSamplesTheWideMap) {
  EXPECT_EQ(globe_map_width(8), 256);
  EXPECT_EQ(globe_map_width(81), 256);
  EXPECT_EQ(globe_map_width(82), 512);
  EXPECT_EQ(globe_map_width(1024), 3328);
  EXPECT_EQ(globe_map_width(4096), 13056);
  EXPECT_EQ(globe_map_width(6000), kWidestWidth);
  GlobeView view = {.radius = 32, .phi = 20, .theta = 30, .turn = 5, .size = 80};
  std::vector<uint8_t> from_seed, from_file;
  encode_seed_globe(7, view, &from_seed);
  std::vector<uint8_t> map = seed_map(7);
  encode_globe(map.data(), kMapColumns, view, &from_file);
  EXPECT_EQ(from_seed, from_file);

  view.size = 200;
  encode_seed_globe(7, view, &from_seed);
  WideHeights heights;
  strike_wide_heights(7, 768, &heights);
  encode_globe(classify_wide_heights(&heights), 768, view, &from_file);
  EXPECT_EQ(from_seed, from_file);
  DecodedPng decoded = decode_png(from_seed);
  EXPECT_EQ(decoded.width, 200);
  EXPECT_EQ(decoded.height, 200);
}

}  // namespace
