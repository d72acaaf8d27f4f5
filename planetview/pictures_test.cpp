#include "planetview/pictures.h"

#include <gtest/gtest.h>

#include <string>

#include "common/palette.h"
#include "gush/runner.h"
#include "testing/gushes.h"

namespace {

// An offset into a picture, a map or a plane, worked out in int as the
// coordinates are; it is never negative.
size_t at(int offset) { return static_cast<size_t>(offset); }

TEST(MapPictureTest, PixelsAreTheCellsNorthAtTheTop) {
  std::vector<uint8_t> map = make_test_map();
  for (int scale : {1, 3}) {
    Picture picture = make_map_picture(map.data(), scale);
    ASSERT_EQ(picture.width, kMapColumns * scale);
    ASSERT_EQ(picture.height, kMapRows * scale);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        ASSERT_EQ(picture.pixels[at(y * picture.width + x)], map[at((y / scale) * kMapColumns + x / scale)])
            << "scale " << scale << " at " << x << "," << y;
      }
    }
  }
}

// What the display shows at box pixel (r, k) with SI = turn, worked out from
// the pixel table and the map file's own rows of 256.
uint8_t expected_pixel(const PixelTable& table, const std::vector<uint8_t>& map, int r, int k, int turn) {
  if (!on_planet(table, r, k))
    return kBackgroundColour;
  int row = latitude_byte(table, r, k);
  int column = (longitude_byte(table, r, k) + turn) % kMapColumns;
  return map[at(row * kMapColumns + column)];
}

struct View {
  int radius;
  int phi;
  int theta;
};

void PrintTo(const View& view, std::ostream* out) {
  *out << "radius " << view.radius << " phi " << view.phi << " theta " << view.theta;
}

class DiscPictureTest : public testing::TestWithParam<View> {};

TEST_P(DiscPictureTest, PixelsShowTheTurnedCellsOnABackground) {
  View view = GetParam();
  PixelTable table;
  Gush gush = decode(view_gush(view.radius, view.phi, view.theta, &table));
  ASSERT_EQ(gush.radius, view.radius);
  std::vector<uint8_t> map = make_test_map();
  int side = 2 * view.radius;
  for (int turn : {0, 1, 100, 200, 255}) {
    Picture picture = make_disc_picture(gush, map.data(), turn, 1);
    ASSERT_EQ(picture.width, side);
    ASSERT_EQ(picture.height, side);
    for (int r = 0; r < side; ++r) {
      for (int k = 0; k < side; ++k) {
        ASSERT_EQ(picture.pixels[at(r * side + k)], expected_pixel(table, map, r, k, turn))
            << "turn " << turn << " at row " << r << " column " << k;
      }
    }
  }
}

std::string view_name(const testing::TestParamInfo<View>& info) {
  auto signed_name = [](int value) {
    return value < 0 ? "Minus" + std::to_string(-value) : std::to_string(value);
  };
  return "R" + std::to_string(info.param.radius) + "Phi" + signed_name(info.param.phi) + "Theta" +
         signed_name(info.param.theta);
}

INSTANTIATE_TEST_SUITE_P(Views, DiscPictureTest,
                         testing::Values(View{4, 0, 0}, View{48, 20, 0}, View{32, 0, 90}, View{64, -45, 30}),
                         view_name);

// A constructed table reaches the corners of the map that a sampled one
// rarely does: the last row, the last column, and longitude 255 on a real
// row, whose turned reads cross into the second copy of the row.
TEST(DiscPictureTest, MapCornersReadThroughTheLaidOutRows) {
  constexpr int kRadius = 8;
  PixelTable table;
  view_gush(kRadius, 0, 0, &table);
  int side = 2 * kRadius;
  for (int r = 0; r < side; ++r) {
    for (int k = 0; k < side; ++k) {
      if (!on_planet(table, r, k))
        continue;
      int index = r * side + k;
      table.bytes[r * kPixelTableRowBytes + 2 * k] = static_cast<uint8_t>(255 - index % 7);
      table.bytes[r * kPixelTableRowBytes + 2 * k + 1] = static_cast<uint8_t>(127 - index % 3);
    }
  }
  Gush gush = decode(compile_table(kRadius, table));
  ASSERT_EQ(gush.radius, kRadius);
  std::vector<uint8_t> map = make_test_map();
  for (int turn : {0, 1, 255}) {
    Picture picture = make_disc_picture(gush, map.data(), turn, 1);
    for (int r = 0; r < side; ++r) {
      for (int k = 0; k < side; ++k)
        ASSERT_EQ(picture.pixels[at(r * side + k)], expected_pixel(table, map, r, k, turn))
            << "turn " << turn << " at row " << r << " column " << k;
    }
  }
}

TEST(DiscPictureTest, ScaleDrawsSquares) {
  Gush gush = decode(view_gush(16, 20, 0));
  std::vector<uint8_t> map = make_test_map();
  Picture small = make_disc_picture(gush, map.data(), 7, 1);
  Picture large = make_disc_picture(gush, map.data(), 7, 3);
  ASSERT_EQ(large.width, 3 * small.width);
  ASSERT_EQ(large.height, 3 * small.height);
  for (int y = 0; y < large.height; ++y) {
    for (int x = 0; x < large.width; ++x)
      ASSERT_EQ(large.pixels[at(y * large.width + x)], small.pixels[at((y / 3) * small.width + x / 3)]);
  }
}

TEST(DiscPictureTest, PlanesHoldTheBoxWhereTheScreenPutsIt) {
  constexpr int kRadius = 24;
  Gush gush = decode(view_gush(kRadius, 0, 0));
  std::vector<uint8_t> map = make_test_map();
  DisplayMemory memory;
  prepare_display(map.data(), &memory);
  std::vector<uint8_t> pixels(2 * kRadius * 2 * kRadius);
  draw_disc(gush, 0, 1, &memory, pixels.data());
  // The box centre falls between the four middle pixels, on the screen's
  // (160, 100): pixel (x, y) is plane x % 4, byte y * 80 + x / 4.
  int side = 2 * kRadius;
  for (int y : {99, 100}) {
    for (int x : {159, 160}) {
      int r = y - (kScreenHeight / 2 - kRadius);
      int k = x - (kScreenWidth / 2 - kRadius);
      EXPECT_EQ(memory.planes[at(x % 4)][at(y * kPlaneRowBytes + x / 4)], pixels[at(r * side + k)]);
      EXPECT_NE(pixels[at(r * side + k)], kBackgroundColour);
    }
  }
  // Outside the box the screen keeps its background.
  EXPECT_EQ(memory.planes[0][0], kBackgroundColour);
  EXPECT_EQ(memory.planes[3][199 * kPlaneRowBytes + 79], kBackgroundColour);
}

// read_screen against the pixel-by-pixel reading, for rectangles starting
// at every column offset within a plane byte and of every ragged width.
TEST(ReadScreenTest, ReadsWhatThePixelsHold) {
  DisplayMemory memory;
  prepare_display(make_test_map().data(), &memory);
  for (int plane = 0; plane < kGushPlanes; ++plane) {
    for (uint32_t i = 0; i < kSegmentSize; ++i)
      memory.planes[at(plane)][i] = static_cast<uint8_t>(i * 5 + at(plane * 71) + (i >> 7));
  }
  struct Rectangle {
    int x, y, width, height;
  };
  std::vector<Rectangle> rectangles = {{0, 0, kScreenWidth, kScreenHeight},
                                       {32, 36, 128, 128},
                                       {319, 199, 1, 1},
                                       {0, 5, 0, 3}};
  for (int x = 0; x < 8; ++x) {
    for (int width = 1; width <= 80; width += (width < 12 ? 1 : 17))
      rectangles.push_back({x, 2 * x, width, 3});
  }
  rectangles.push_back({3, 190, kScreenWidth - 3, 10});
  for (const Rectangle& r : rectangles) {
    std::vector<uint8_t> fast(at(r.width * r.height) + 1, 0xAA);
    std::vector<uint8_t> plain(fast);
    read_screen(memory, r.x, r.y, r.width, r.height, fast.data());
    read_screen_by_pixel(memory, r.x, r.y, r.width, r.height, plain.data());
    ASSERT_EQ(fast, plain) << r.x << "," << r.y << " " << r.width << " x " << r.height;
    if (r.width > 0 && r.height > 0) {
      EXPECT_EQ(plain[0], memory.planes[at(r.x % 4)][at(r.y * kPlaneRowBytes + r.x / 4)]);
    }
  }
}

// The disc drawn from the gush's listed copies matches the one its
// instructions draw, at every admitted radius.
TEST(DiscPictureTest, CopiesDrawWhatTheInstructionsDraw) {
  std::vector<uint8_t> map = make_test_map();
  for (int radius = kMinRadius; radius <= kMaxRadius; radius += 4) {
    Gush gush = decode(view_gush(radius, 30, 40));
    DisplayMemory memory;
    prepare_display(map.data(), &memory);
    std::vector<uint8_t> pixels(at(disc_side(gush, 1) * disc_side(gush, 1)));
    draw_disc(gush, 99, 1, &memory, pixels.data());
    Gush uncopied = gush;
    for (GushPlaneCode& plane : uncopied.planes)
      plane.copies.clear();
    DisplayMemory run_memory;
    prepare_display(map.data(), &run_memory);
    std::vector<uint8_t> run_pixels(pixels.size());
    draw_disc(uncopied, 99, 1, &run_memory, run_pixels.data());
    for (int i = 0; i < kGushPlanes; ++i)
      ASSERT_EQ(memory.planes[i], run_memory.planes[i]) << "radius " << radius << " plane " << i;
    ASSERT_EQ(pixels, run_pixels) << "radius " << radius;
  }
}

TEST(SpinTurnTest, StepsEvenlyThroughAWholeTurn) {
  EXPECT_EQ(spin_turn(0, 64), 0);
  EXPECT_EQ(spin_turn(1, 64), 4);
  EXPECT_EQ(spin_turn(63, 64), 252);
  EXPECT_EQ(spin_turn(255, 256), 255);
  EXPECT_EQ(spin_turn(1, 3), 85);
  EXPECT_EQ(spin_turn(2, 3), 170);
  EXPECT_EQ(spin_turn(0, 1), 0);
}

}  // namespace
