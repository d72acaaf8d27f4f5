#include "web/planet_web.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/map_file.h"
#include "common/palette.h"
#include "gush/reader.h"
#include "mapgen/map_maker.h"
#include "planetview/import_core.h"
#include "planetview/pictures.h"
#include "planetview/wide_pictures.h"
#include "viewgen/gush_maker.h"

namespace {

std::vector<uint8_t> gush_of(int radius, int phi, int theta) {
  std::vector<uint8_t> gush;
  std::string error;
  EXPECT_TRUE(make_gush(view_parameters(radius, phi, theta), &gush, &error)) << error;
  return gush;
}

std::vector<uint8_t> map_of(uint16_t seed) {
  std::vector<uint8_t> map(kMapSize);
  make_map(seed, map.data());
  return map;
}

TEST(WebTest, StartsWithTheSeedAndTheSettledView) {
  ASSERT_EQ(web_start(65535, 63, 725, -1000), 1);
  EXPECT_EQ(web_seed(), 65535);
  EXPECT_EQ(web_radius(), 60);
  EXPECT_EQ(web_phi(), 5);
  EXPECT_EQ(web_theta(), -280);
  EXPECT_EQ(web_turn(), 0);
  EXPECT_EQ(web_paused(), 0);
  EXPECT_EQ(std::vector<uint8_t>(web_map_file(), web_map_file() + kMapSize), map_of(65535));
  EXPECT_EQ(std::vector<uint8_t>(web_gush_file(), web_gush_file() + web_gush_size()), gush_of(60, 5, -280));
  EXPECT_STREQ(web_mapgen_command(), "mapgen --seed 65535");
  EXPECT_STREQ(web_viewgen_command(), "viewgen --radius 60 --phi 5 --theta -280");
  EXPECT_STREQ(web_title(""), "planetview live: seed 65535, R 60, phi 5, theta -280");
}

TEST(WebTest, SeedsOutOfRangeAreRefused) {
  ASSERT_EQ(web_start(3, 48, 20, 0), 1);
  for (int seed : {-1, 65536}) {
    EXPECT_EQ(web_set_seed(seed), 0);
    EXPECT_STREQ(web_error(), "the seed is a number from 0 to 65535");
    EXPECT_EQ(web_seed(), 3);
  }
  EXPECT_EQ(web_set_seed(0), 1);
  EXPECT_EQ(std::vector<uint8_t>(web_map_file(), web_map_file() + kMapSize), map_of(0));
}

TEST(WebTest, ATypedValueIsSettledAsViewgenSettlesIt) {
  ASSERT_EQ(web_start(3, 48, 20, 0), 1);
  ASSERT_EQ(web_set_value("phi", "9999999999"), 1);
  EXPECT_EQ(web_phi(), 279);
  ASSERT_EQ(web_set_value("radius", "+0063"), 1);
  EXPECT_EQ(web_radius(), 60);
  ASSERT_EQ(web_set_value("theta", "-100000"), 1);
  EXPECT_STREQ(web_viewgen_command(), "viewgen --radius 60 --phi 279 --theta -280");
  EXPECT_EQ(std::vector<uint8_t>(web_gush_file(), web_gush_file() + web_gush_size()), gush_of(60, 279, -280));
  ASSERT_EQ(web_set_value("seed", "00042"), 1);
  EXPECT_EQ(std::vector<uint8_t>(web_map_file(), web_map_file() + kMapSize), map_of(42));
  ASSERT_EQ(web_set_value("turn", "200"), 1);
  EXPECT_EQ(web_turn(), 200);
}

TEST(WebTest, ARefusedValueChangesNothing) {
  const struct {
    const char* name;
    const char* text;
    const char* error;
  } cases[] = {
      {"phi", "", "--phi takes a whole number, not ''"},
      {"radius", "3.5", "--radius takes a whole number, not '3.5'"},
      {"theta", "1e3", "--theta takes a whole number, not '1e3'"},
      {"seed", "65536", "--seed takes a whole number from 0 to 65535, not '65536'"},
      {"seed", "-1", "--seed takes a whole number from 0 to 65535, not '-1'"},
      {"turn", "256", "--turn takes a whole number from 0 to 255, not '256'"},
      {"paused", "1", "no field is named 'paused'"},
      {"zoom", "1", "no field is named 'zoom'"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(web_start(5, 40, 10, 20), 1);
    web_set_turn(9);
    EXPECT_EQ(web_set_value(c.name, c.text), 0) << c.name << " " << c.text;
    EXPECT_STREQ(web_error(), c.error);
    EXPECT_EQ(web_seed(), 5);
    EXPECT_STREQ(web_viewgen_command(), "viewgen --radius 40 --phi 10 --theta 20");
    EXPECT_EQ(web_turn(), 9);
    EXPECT_EQ(std::vector<uint8_t>(web_gush_file(), web_gush_file() + web_gush_size()), gush_of(40, 10, 20));
  }
}

TEST(WebTest, ALinkGivesItsPartsDefaultsTheRestAndKeepsWhatItRefuses) {
  ASSERT_EQ(web_start(5, 40, 10, 20), 1);
  web_set_turn(9);
  ASSERT_EQ(web_open_link("#seed=9&radius=65&phi=725&theta=-1000&turn=44&paused=1", 0), 1);
  EXPECT_STREQ(web_mapgen_command(), "mapgen --seed 9");
  EXPECT_STREQ(web_viewgen_command(), "viewgen --radius 32 --phi 5 --theta -280");
  EXPECT_EQ(web_turn(), 44);
  EXPECT_EQ(web_paused(), 1);

  ASSERT_EQ(web_open_link("seed=11", 0), 1);
  EXPECT_STREQ(web_viewgen_command(), "viewgen --radius 48 --phi 20 --theta 0");
  EXPECT_EQ(web_turn(), 0);
  EXPECT_EQ(web_paused(), 0);

  ASSERT_EQ(web_open_link("seed=12&radius=16&turn=7&paused=1", 0), 1);
  EXPECT_EQ(web_open_link("seed=x&radius=abc&phi=30&turn=999&paused=yes&zoom=1", 0), 0);
  EXPECT_STREQ(
      web_error(),
      "the link: --seed takes a whole number from 0 to 65535, not 'x'; --radius takes a whole number, "
      "not 'abc'; --turn takes a whole number from 0 to 255, not '999'; --paused takes one of 0 1, not "
      "'yes'; unknown part 'zoom=1'");
  EXPECT_EQ(web_seed(), 12);
  EXPECT_STREQ(web_viewgen_command(), "viewgen --radius 16 --phi 30 --theta 0");
  EXPECT_EQ(web_turn(), 7);
  EXPECT_EQ(web_paused(), 1);

  std::vector<uint8_t> mine = map_of(9);
  ASSERT_EQ(web_open_map("mine.dat", mine.data(), mine.size()), 1);
  EXPECT_EQ(web_open_link("seed=-5", 0), 0);
  EXPECT_EQ(web_map_given(), 1);
  ASSERT_EQ(web_open_link("seed=8", 0), 1);
  EXPECT_EQ(web_map_given(), 0);
  EXPECT_EQ(std::vector<uint8_t>(web_map_file(), web_map_file() + kMapSize), map_of(8));
}

TEST(WebTest, KeysActAsInLiveAndUnknownNamesAreNoKey) {
  ASSERT_EQ(web_start(65535, 64, 355, 0), 1);
  EXPECT_EQ(web_press("pageup", 0), 1);
  EXPECT_EQ(web_seed(), 0);
  EXPECT_EQ(web_press("plus", 0), 0);
  EXPECT_EQ(web_press("up", 0), 2);
  EXPECT_EQ(web_phi(), 0);
  EXPECT_EQ(web_press("s", 0), 3);
  EXPECT_EQ(web_press("p", 0), 4);
  EXPECT_EQ(web_press("q", 0), 5);
  for (const char* name : {"", "jump", "left right"})
    EXPECT_EQ(web_press(name, 0), -1) << name;
  EXPECT_EQ(web_press("space", 0), 0);
  EXPECT_EQ(web_paused(), 1);
  EXPECT_EQ(web_press("comma", 0), 0);
  EXPECT_EQ(web_turn(), 255);
}

TEST(WebTest, EffectsAreNamedAsPressesReturnThem) {
  ASSERT_EQ(web_start(7, 48, 20, 0), 1);
  const struct {
    const char* key;
    const char* effect;
  } cases[] = {{"left", "new view"}, {"pageup", "new map"}, {"s", "save"},
               {"p", "picture"},     {"q", "quit"},         {"space", "none"}};
  for (const auto& c : cases)
    EXPECT_EQ(web_press(c.key, 0), web_effect(c.effect)) << c.key;
  for (const char* name : {"", "Save", "newmap", "new  view"})
    EXPECT_EQ(web_effect(name), -1) << name;
}

// The page knows live's keys only from these.
TEST(WebTest, HandsOutTheKeyTable) {
  ASSERT_EQ(web_key_count(), 15);
  std::string names;
  for (int key = 0; key < web_key_count(); ++key)
    names += std::string(key ? " " : "") + web_key_name(key);
  EXPECT_EQ(names, "left right up down plus minus pageup pagedown space period comma s p q h");
  EXPECT_STREQ(web_key_page_key(0, 0), "ArrowLeft");
  EXPECT_STREQ(web_key_page_key(0, 1), "");
  EXPECT_STREQ(web_key_page_key(8, 0), " ");
  EXPECT_STREQ(web_key_page_key(14, 3), "F1");
  EXPECT_STREQ(web_key_page_key(14, 4), "");
  EXPECT_STREQ(web_key_page_key(13, 0), "");
  EXPECT_EQ(web_key_once(0), 0);
  EXPECT_EQ(web_key_once(8), 1);
  for (int bad : {-1, 15}) {
    EXPECT_STREQ(web_key_name(bad), "");
    EXPECT_STREQ(web_key_page_key(bad, 0), "");
    EXPECT_EQ(web_key_once(bad), 0);
  }
  EXPECT_STREQ(web_key_page_key(0, -1), "");
}

TEST(WebTest, TheSpinKeepsItsPaceAndStopsWhilePaused) {
  ASSERT_EQ(web_start(1, 48, 20, 0), 1);
  web_set_paused(0, 10.0);
  EXPECT_EQ(web_tick(11.0), 70);
  EXPECT_EQ(web_tick(12.5), 175);
  web_set_paused(1, 13.0);
  EXPECT_EQ(web_tick(20.0), 175);
  web_set_paused(0, 30.0);
  EXPECT_EQ(web_tick(31.0), (175 + 70) % 256);
  web_set_turn(-1);
  EXPECT_EQ(web_turn(), 255);
  web_set_turn(300);
  EXPECT_EQ(web_turn(), 44);
}

TEST(WebTest, AMapFileIsCheckedAndShown) {
  ASSERT_EQ(web_start(1, 48, 20, 0), 1);
  std::vector<uint8_t> bad(100, 5);
  EXPECT_EQ(web_open_map("bad.dat", bad.data(), bad.size()), 0);
  EXPECT_STREQ(web_error(), "bad.dat: 100 bytes, a map file holds exactly 32768");
  EXPECT_EQ(web_map_given(), 0);

  std::vector<uint8_t> mine = map_of(9);
  ASSERT_EQ(web_open_map("mine.dat", mine.data(), mine.size()), 1);
  EXPECT_EQ(web_map_given(), 1);
  EXPECT_EQ(web_press("pageup", 0), 0);
  EXPECT_EQ(std::vector<uint8_t>(web_map_file(), web_map_file() + kMapSize), mine);
  EXPECT_STREQ(web_title("mine.dat"), "planetview live: mine.dat, R 48, phi 20, theta 0");
}

std::vector<uint8_t> picture() {
  return std::vector<uint8_t>(web_picture(), web_picture() + web_picture_size());
}

// The large pictures are planetview's files: the same calls make both.
TEST(WebTest, LargePicturesAreThoseOfPlanetview) {
  ASSERT_EQ(web_start(3, 40, 20, 30), 1);
  web_set_turn(17);
  std::vector<uint8_t> expected;
  ASSERT_EQ(web_make_wide_map(512, 0), 1);
  encode_wide_map(3, 512, &expected);
  EXPECT_EQ(picture(), expected);
  ASSERT_EQ(web_make_wide_map(300, 1), 1);
  encode_wide_heights(3, 300, &expected);
  EXPECT_EQ(picture(), expected);
  ASSERT_EQ(web_make_globe(100), 1);
  encode_seed_globe(3, {.radius = 40, .phi = 20, .theta = 30, .turn = 17, .size = 100}, &expected);
  EXPECT_EQ(picture(), expected);

  EXPECT_EQ(web_make_wide_map(257, 0), 0);
  EXPECT_STREQ(web_error(), "the width is an even number from 256 to 16384, not 257");
  EXPECT_EQ(web_make_wide_map(16386, 0), 0);
  EXPECT_EQ(web_make_globe(4097), 0);
  EXPECT_STREQ(web_error(), "the size is a number from 8 to 4096, not 4097");

  std::vector<uint8_t> mine = map_of(9);
  ASSERT_EQ(web_open_map("mine.dat", mine.data(), mine.size()), 1);
  EXPECT_EQ(web_make_wide_map(512, 1), 0);
  EXPECT_STREQ(web_error(), "a map file holds height classes, not heights");
  ASSERT_EQ(web_make_wide_map(512, 0), 1);
  encode_scaled_map(mine.data(), 512, &expected);
  EXPECT_EQ(picture(), expected);
  ASSERT_EQ(web_make_globe(80), 1);
  encode_globe(mine.data(), kMapColumns, {.radius = 40, .phi = 20, .theta = 30, .turn = 17, .size = 80},
               &expected);
  EXPECT_EQ(picture(), expected);
}

TEST(WebTest, PicturesAreRgbaOfThePalette) {
  ASSERT_EQ(web_start(5, 4, 0, 0), 1);
  const uint8_t* screen = web_draw_screen();
  uint8_t background[3];
  palette_rgb(kBackgroundColour, background);
  EXPECT_EQ(memcmp(screen, background, 3), 0);
  EXPECT_EQ(screen[3], 0xFF);
  const uint8_t* map = web_draw_map();
  uint8_t first[3];
  palette_rgb(web_map_file()[0], first);
  EXPECT_EQ(memcmp(map, first, 3), 0);
  EXPECT_EQ(map[3], 0xFF);
}

TEST(WebTest, CycleFiguresAreTheDumps) {
  ASSERT_EQ(web_start(5, 32, 10, 10), 1);
  std::string cycles = web_cycles();
  EXPECT_EQ(cycles.rfind("cycles: ", 0), 0u);
  for (int cpu = 0; cpu < 3; ++cpu)
    EXPECT_GT(web_shown_fps(cpu), 0) << cpu;
  EXPECT_EQ(web_shown_fps(3), 0);
}

// The machine's pace: its shown frames a second, a column each, for the
// view on show; the page's own pace back with -1.
TEST(WebTest, AMachineSpinsAtItsShownRate) {
  ASSERT_EQ(web_start(5, 64, 20, 0), 1);
  EXPECT_EQ(web_machine(), -1);
  EXPECT_EQ(web_machine_fps(), 0);
  EXPECT_EQ(web_set_machine(3, 0.0), 0);
  ASSERT_EQ(web_set_machine(0, 10.0), 1);
  EXPECT_EQ(web_machine(), 0);
  EXPECT_DOUBLE_EQ(web_machine_fps(), web_shown_fps(0));
  web_set_turn(0);
  web_tick(10.0);
  int turn = web_tick(20.0);
  EXPECT_NEAR(turn, 10 * web_shown_fps(0), 1.0);
  ASSERT_EQ(web_set_machine(-1, 30.0), 1);
  web_set_turn(0);
  EXPECT_EQ(web_tick(31.0), 70);
  // The 8088 runs fewer instructions a millisecond than the 80286.
  EXPECT_GT(web_dosbox_cycles(0), 100);
  EXPECT_LT(web_dosbox_cycles(0), web_dosbox_cycles(1));
  EXPECT_LT(web_dosbox_cycles(1), web_dosbox_cycles(2));
  EXPECT_EQ(web_dosbox_cycles(3), 0);

  // A link names the machine, and a link without one has the page's own pace.
  ASSERT_EQ(web_open_link("seed=5&radius=64&phi=20&machine=8086&dos=1", 40.0), 1);
  EXPECT_EQ(web_machine(), 1);
  EXPECT_EQ(web_link_dos(), 1);
  EXPECT_DOUBLE_EQ(web_machine_fps(), web_shown_fps(1));
  EXPECT_EQ(web_open_link("seed=5&machine=386", 41.0), 0);
  EXPECT_EQ(web_machine(), 1) << "a refused part keeps the run's value";
  EXPECT_EQ(web_link_dos(), 0);
  ASSERT_EQ(web_open_link("seed=5", 42.0), 1);
  EXPECT_EQ(web_machine(), -1);
  EXPECT_EQ(web_set_value("machine", "8088"), 0);
}

// The spin's frames are planetview spin's: its defaults, its turns, the
// disc's box as disc draws it, in the palette's colours.
TEST(WebTest, TheSpinIsPlanetviewSpinsWithItsDefaults) {
  ASSERT_EQ(web_start(7, 24, 30, -45), 1);
  EXPECT_EQ(web_spin_frames(), 64);
  EXPECT_EQ(web_spin_delay_ms(), 40);
  EXPECT_EQ(web_spin_turn(1, 64), 4);
  EXPECT_EQ(web_spin_turn(64, 64), 0);
  ASSERT_EQ(web_disc_side(), 48);
  uint8_t map[kMapSize];
  make_map(7, map);
  std::vector<uint8_t> gush_file;
  std::string error;
  ASSERT_TRUE(make_gush(view_parameters(24, 30, -45), &gush_file, &error)) << error;
  Gush gush;
  ASSERT_TRUE(read_gush(gush_file.data(), gush_file.size(), &gush, nullptr));
  Picture picture = make_disc_picture(gush, map, 12, 1);
  const uint8_t* disc = web_draw_disc(12);
  EXPECT_EQ(std::vector<uint8_t>(disc, disc + 48 * 48), picture.pixels);
  ASSERT_EQ(web_palette_size(), kPaletteSize);
  uint8_t rgb[3];
  palette_rgb(80, rgb);
  EXPECT_EQ(std::vector<uint8_t>(web_palette() + 240, web_palette() + 243),
            std::vector<uint8_t>(rgb, rgb + 3));
}

// The fit is viewgen --fit's: its rule for the text, its radius and line.
TEST(WebTest, TheFitIsViewgensFit) {
  ASSERT_EQ(web_start(2, 64, 20, 30), 1);
  ASSERT_EQ(web_fit("8088:35"), 1) << web_error();
  EXPECT_EQ(web_radius(), 36);
  EXPECT_EQ(web_phi(), 20);
  EXPECT_STREQ(web_fit_line(), "Fit: the 8088 shows 42.6 frames a second at radius 36");
  EXPECT_EQ(web_fit("80286:70"), 1);
  EXPECT_EQ(web_radius(), 64);
  EXPECT_EQ(web_fit("8088:71"), 0);
  EXPECT_STREQ(web_error(),
               "--fit takes MACHINE:FPS, MACHINE one of 8088 8086 80286 and FPS a whole number from 1 to 70, "
               "not "
               "'8088:71'");
  EXPECT_EQ(web_radius(), 64);
}

// A picture of width x height RGBA pixels whose levels climb across it, in
// a colour that is not grey, with alphas that must count for nothing.
std::vector<uint8_t> picture_of(uint32_t width, uint32_t height) {
  std::vector<uint8_t> rgba(size_t{width} * height * 4);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* pixel = &rgba[(size_t{y} * width + x) * 4];
      pixel[0] = static_cast<uint8_t>((x * 7 + y * 3) & 0xFF);
      pixel[1] = static_cast<uint8_t>((x * x + y) & 0xFF);
      pixel[2] = static_cast<uint8_t>((255 - x) & 0xFF);
      pixel[3] = static_cast<uint8_t>((x * y) & 0xFF);
    }
  }
  return rgba;
}

std::vector<uint8_t> imported(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height,
                              int sea_level, bool stretch) {
  SampleLayout layout;
  layout.width = width;
  layout.height = height;
  layout.channels = 4;
  ImportOptions options;
  options.sea_level = sea_level;
  options.stretch = stretch;
  std::vector<uint8_t> map(kMapSize);
  std::string reason;
  EXPECT_EQ(import_samples(rgba.data(), layout, options, map.data(), &reason), ImportResult::kDone) << reason;
  return map;
}

std::vector<uint8_t> shown_map() { return std::vector<uint8_t>(web_map_file(), web_map_file() + kMapSize); }

TEST(WebTest, PicturesInRowsGiveImportsMapAndClassAgainAtEachSeaLevel) {
  // width, height, rows a call, stretch
  const struct {
    uint32_t width, height, rows;
    bool stretch;
  } cases[] = {{512, 256, 256, false}, {600, 300, 7, false}, {3, 1, 1, true}, {1000, 97, 10, true}};
  for (const auto& c : cases) {
    ASSERT_EQ(web_start(5, 48, 20, 0), 1);
    std::vector<uint8_t> rgba = picture_of(c.width, c.height);
    ASSERT_EQ(web_import_start("earth.png", c.width, c.height, c.stretch ? 1 : 0), 1) << web_error();
    for (uint32_t y = 0; y < c.height; y += c.rows)
      web_import_rows(&rgba[size_t{y} * c.width * 4], std::min(c.rows, c.height - y));
    for (int sea : {-1, 0, 80, 255, -1}) {
      ASSERT_EQ(web_import_end(sea), 1);
      EXPECT_EQ(shown_map(), imported(rgba, c.width, c.height, sea, c.stretch))
          << c.width << " x " << c.height;
      EXPECT_EQ(web_map_given(), 1);
    }
  }
  // Another map ends the picture: its sea level can no longer be changed.
  EXPECT_EQ(web_set_seed(9), 1);
  EXPECT_EQ(web_import_end(80), 0);
  EXPECT_EQ(shown_map(), map_of(9));
}

TEST(WebTest, PicturesOfAWrongSizeGetImportsMessageAndChangeNothing) {
  ASSERT_EQ(web_start(5, 48, 20, 0), 1);
  const struct {
    uint32_t width, height;
    int stretch;
    const char* message;
  } cases[] = {
      {300, 200, 0,
       "my earth.png: 300 x 200 pixels, not twice as wide as high (--stretch takes it all the same)"},
      {1, 1, 1, "my earth.png: 1 x 1 pixels, too few for a map (at least 2 x 1)"},
      {65537, 2, 1,
       "my earth.png: 65537 x 2 pixels, more than import reads (at most 65536 wide and 268435456 in all)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(web_import_start("my earth.png", c.width, c.height, c.stretch), 0);
    EXPECT_STREQ(web_error(), c.message);
    EXPECT_EQ(web_import_end(-1), 0);
    EXPECT_EQ(web_map_given(), 0);
    EXPECT_EQ(shown_map(), map_of(5));
  }
  // Rows short of the picture's height make no map.
  ASSERT_EQ(web_import_start("half.png", 4, 2, 0), 1);
  std::vector<uint8_t> rgba = picture_of(4, 1);
  web_import_rows(rgba.data(), 1);
  EXPECT_EQ(web_import_end(-1), 0);
  EXPECT_EQ(shown_map(), map_of(5));
}

}  // namespace
