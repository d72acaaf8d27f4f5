#include "planetview/commands.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "common/palette.h"
#include "planetview/pictures.h"
#include "testing/console_capture.h"
#include "testing/gushes.h"
#include "testing/pictures.h"
#include "testing/scratch.h"

namespace {

// A folder with a map and a radius-16 gush, the console caught.
class CommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    map_ = make_test_map();
    write_bytes(folder_.path("TALU.DAT"), map_);
    gush_file_ = view_gush(16, 20, 0);
    write_bytes(folder_.path("GUSH.DAT"), gush_file_);
  }

  PlanetviewOptions options(PlanetviewCommand command, const char* output) {
    PlanetviewOptions o;
    o.command = command;
    o.map_path = folder_.path("TALU.DAT");
    o.gush_path = folder_.path("GUSH.DAT");
    o.output_path = output ? folder_.path(output) : "";
    return o;
  }

  std::string console_text() { return console_.text(); }

  ScratchFolder folder_;
  std::vector<uint8_t> map_;
  std::vector<uint8_t> gush_file_;
  ConsoleCapture console_;
};

TEST_F(CommandsTest, MapWritesThePaletteColouredMap) {
  PlanetviewOptions o = options(PlanetviewCommand::kMap, "map.png");
  o.scale = 2;
  std::string error;
  ASSERT_TRUE(run_planetview(o, &error)) << error;
  DecodedPng png = decode_png(read_bytes(o.output_path));
  ASSERT_TRUE(png.ok);
  ASSERT_EQ(png.width, 512);
  ASSERT_EQ(png.height, 256);
  const size_t width = static_cast<size_t>(png.width);
  for (size_t y = 0; y < static_cast<size_t>(png.height); ++y) {
    for (size_t x = 0; x < width; ++x) {
      uint8_t rgb[3];
      palette_rgb(map_[(y / 2) * 256 + x / 2], rgb);
      const uint8_t* got = &png.rgb[3 * (y * width + x)];
      ASSERT_TRUE(got[0] == rgb[0] && got[1] == rgb[1] && got[2] == rgb[2]) << x << "," << y;
    }
  }
  EXPECT_EQ(console_text().rfind(o.output_path + ": 512 x 256 pixels, ", 0), 0u);
}

TEST_F(CommandsTest, DiscWritesTheTurnedPlanet) {
  PlanetviewOptions o = options(PlanetviewCommand::kDisc, "disc.png");
  o.turn = 77;
  std::string error;
  ASSERT_TRUE(run_planetview(o, &error)) << error;
  DecodedPng png = decode_png(read_bytes(o.output_path));
  ASSERT_TRUE(png.ok);
  Picture expected = make_disc_picture(decode(gush_file_), map_.data(), 77, 1);
  ASSERT_EQ(png.width, expected.width);
  ASSERT_EQ(png.height, expected.height);
  for (size_t i = 0; i < expected.pixels.size(); ++i) {
    uint8_t rgb[3];
    palette_rgb(expected.pixels[i], rgb);
    ASSERT_TRUE(png.rgb[3 * i] == rgb[0] && png.rgb[3 * i + 1] == rgb[1] && png.rgb[3 * i + 2] == rgb[2])
        << "pixel " << i;
  }
}

TEST_F(CommandsTest, SpinWritesOneLoopingTurn) {
  PlanetviewOptions o = options(PlanetviewCommand::kSpin, "spin.gif");
  o.frames = 8;
  o.delay_ms = 50;
  std::string error;
  ASSERT_TRUE(run_planetview(o, &error)) << error;
  DecodedGif gif = decode_gif(read_bytes(o.output_path));
  ASSERT_TRUE(gif.ok);
  EXPECT_TRUE(gif.loops_forever);
  ASSERT_EQ(gif.frames.size(), 8u);
  Gush gush = decode(gush_file_);
  for (size_t f = 0; f < 8; ++f) {
    EXPECT_EQ(gif.delays[f], 5);
    Picture expected = make_disc_picture(gush, map_.data(), static_cast<int>(f * 32), 1);
    EXPECT_EQ(gif.frames[f], expected.pixels) << "frame " << f;
  }
}

TEST_F(CommandsTest, LongSpinPassesTheBlockSaversLimit) {
  PlanetviewOptions o = options(PlanetviewCommand::kSpin, "spin.gif");
  o.frames = 256;
  o.scale = 2;
  std::string error;
  ASSERT_TRUE(run_planetview(o, &error)) << error;
  std::vector<uint8_t> bytes = read_bytes(o.output_path);
  EXPECT_GT(bytes.size(), 65535u);
  DecodedGif gif = decode_gif(bytes);
  ASSERT_TRUE(gif.ok);
  EXPECT_EQ(gif.frames.size(), 256u);
  EXPECT_EQ(gif.width, 64);
}

TEST_F(CommandsTest, DumpPrintsTheAccount) {
  PlanetviewOptions o = options(PlanetviewCommand::kDump, nullptr);
  std::string error;
  ASSERT_TRUE(run_planetview(o, &error)) << error;
  std::string text = console_text();
  EXPECT_EQ(text.rfind(o.gush_path + ": " + std::to_string(gush_file_.size()) + " bytes\n", 0), 0u) << text;
  EXPECT_NE(text.find("radius 16: a box of 32 x 32 pixels\n"), std::string::npos) << text;
}

TEST_F(CommandsTest, BadInputsFailWithOneLineAndWriteNothing) {
  write_bytes(folder_.path("short.DAT"), std::vector<uint8_t>(100, 1));
  std::vector<uint8_t> broken = gush_file_;
  broken[0] = 3;
  write_bytes(folder_.path("broken.DAT"), broken);
  GushFault fault;
  ASSERT_FALSE(read_gush(broken.data(), broken.size(), nullptr, &fault));

  struct Case {
    PlanetviewCommand command;
    const char* map;
    const char* gush;
    std::string error;
  };
  const std::string fault_line =
      folder_.path("broken.DAT") + ": offset " + std::to_string(fault.offset) + ": " + fault.message;
  const Case cases[] = {
      {PlanetviewCommand::kMap, "none.DAT", "GUSH.DAT",
       folder_.path("none.DAT") + ": cannot open: No such file or directory"},
      {PlanetviewCommand::kMap, "short.DAT", "GUSH.DAT",
       folder_.path("short.DAT") + ": 100 bytes, a map file holds exactly 32768"},
      {PlanetviewCommand::kDisc, "short.DAT", "GUSH.DAT",
       folder_.path("short.DAT") + ": 100 bytes, a map file holds exactly 32768"},
      {PlanetviewCommand::kDisc, "TALU.DAT", "none.DAT",
       folder_.path("none.DAT") + ": cannot open: No such file or directory"},
      {PlanetviewCommand::kDisc, "TALU.DAT", "broken.DAT", fault_line},
      {PlanetviewCommand::kSpin, "TALU.DAT", "broken.DAT", fault_line},
      {PlanetviewCommand::kDump, "TALU.DAT", "broken.DAT", fault_line},
  };
  for (const Case& c : cases) {
    PlanetviewOptions o = options(c.command, c.command == PlanetviewCommand::kDump ? nullptr : "out");
    o.map_path = folder_.path(c.map);
    o.gush_path = folder_.path(c.gush);
    std::string error;
    EXPECT_FALSE(run_planetview(o, &error)) << c.error;
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(std::filesystem::exists(folder_.path("out"))) << c.error;
  }
  EXPECT_EQ(console_text(), "");
}

TEST_F(CommandsTest, UnwritableOutputLeavesTheOldFile) {
  std::string taken = folder_.path("taken.png");
  ASSERT_EQ(mkdir(taken.c_str(), 0755), 0);
  PlanetviewOptions o = options(PlanetviewCommand::kMap, "taken.png");
  std::string error;
  EXPECT_FALSE(run_planetview(o, &error));
  EXPECT_EQ(error.rfind(taken + ": cannot write: ", 0), 0u) << error;
  EXPECT_EQ(folder_.names(), (std::vector<std::string>{"GUSH.DAT", "TALU.DAT", "taken.png"}));
}

}  // namespace
