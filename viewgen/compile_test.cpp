#include "viewgen/compile.h"
#include "viewgen/gush_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/console_capture.h"
#include "testing/gush_builder.h"
#include "testing/scratch.h"

namespace {

using Bytes = std::vector<uint8_t>;

void clear_table(PixelTable* table) { memset(table->bytes, kOffPlanet, sizeof table->bytes); }

void put_pixel(PixelTable* table, int r, int k, uint8_t longitude, uint8_t latitude) {
  table->bytes[r * kPixelTableRowBytes + 2 * k] = longitude;
  table->bytes[r * kPixelTableRowBytes + 2 * k + 1] = latitude;
}

uint16_t word_at(const Bytes& gush, size_t offset) {
  return static_cast<uint16_t>(gush[offset] | gush[offset + 1] << 8);
}

uint16_t plane_start(const Bytes& gush, int plane) {
  return static_cast<uint16_t>(word_at(gush, entry_offset(plane) + 1) + entry_base(plane));
}

struct Generated {
  bool fits;
  std::string error;
  Bytes gush;
};

Generated generate(int radius, const PixelTable& table) {
  Bytes buffer(kGushBufferSize, 0);
  uint16_t length = 0;
  std::string error;
  bool fits = generate_gush(radius, table, buffer.data(), &length, &error);
  buffer.resize(length);
  return {fits, error, buffer};
}

// Plane code of `plane` in a gush with only planes of one byte after it.
Bytes plane_code(const Bytes& gush, int plane) {
  uint16_t start = plane_start(gush, plane);
  uint16_t end = plane + 1 < kGushPlanes ? plane_start(gush, plane + 1) : static_cast<uint16_t>(gush.size());
  return Bytes(gush.begin() + start, gush.begin() + end);
}

// The source displacement of every on-planet pixel of a plane, in the order
// its code copies them.
std::vector<uint16_t> plane_sources(const PixelTable& table, int radius, int plane) {
  std::vector<uint16_t> sources;
  for (int r = 0; r < 2 * radius; ++r)
    for (int k = plane; k < 2 * radius; k += kGushPlanes)
      if (on_planet(table, r, k))
        sources.push_back(static_cast<uint16_t>(kSourceRowPitch * latitude_byte(table, r, k) +
                                                longitude_byte(table, r, k)));
  return sources;
}

class RadiusFourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConsoleCapture quiet;
    sample_sphere(4, 0, 0, &table);
    generated = generate(4, table);
  }
  PixelTable table;
  Generated generated;
};

TEST_F(RadiusFourTest, HeaderAndPlaneLayout) {
  ASSERT_TRUE(generated.fits) << generated.error;
  const Bytes& gush = generated.gush;
  ASSERT_EQ(gush.size(), 347u);
  EXPECT_EQ(Bytes(gush.begin(), gush.begin() + 13),
            (Bytes{0x04, 0xE9, 0x09, 0x00, 0xE9, 0x57, 0x00, 0xE9, 0xAD, 0x00, 0xE9, 0x00, 0x01}));
  const uint16_t kStarts[] = {13, 94, 183, 269};
  const size_t kLengths[] = {81, 89, 86, 78};
  for (int plane = 0; plane < kGushPlanes; ++plane) {
    EXPECT_EQ(plane_start(gush, plane), kStarts[plane]) << plane;
    EXPECT_EQ(plane_code(gush, plane).size(), kLengths[plane]) << plane;
    EXPECT_EQ(plane_code(gush, plane).back(), kOpRetf) << plane;
  }
  // Planes 2 and 3 start with an on-planet pixel, planes 0 and 1 with a gap.
  EXPECT_EQ(plane_code(gush, 0)[0], kOpAddImm8);
  EXPECT_EQ(plane_code(gush, 1)[0], kOpAddImm8);
  EXPECT_EQ(plane_code(gush, 2)[0], kOpMovByte);
  EXPECT_EQ(plane_code(gush, 3)[0], kOpMovByte);
}

TEST_F(RadiusFourTest, PlaneZeroCode) {
  PlaneBuilder expected(plane_sources(table, 4, 0));
  expected.add_di(1).single().add_di(79).single();
  for (int row = 0; row < 4; ++row)
    expected.add_di(78).pair();
  expected.add_di(79).single().add_di(79).single().retf();
  EXPECT_EQ(expected.unused_sources(), 0u);
  EXPECT_EQ(plane_code(generated.gush, 0), expected.bytes());
}

TEST(GenerateGushTest, WidestRadiusHasEqualPlanesAndAHighLastEntry) {
  static PixelTable table;
  ConsoleCapture quiet;
  sample_sphere(64, 0, 0, &table);
  Generated generated = generate(64, table);
  ASSERT_TRUE(generated.fits) << generated.error;
  size_t length = plane_code(generated.gush, 0).size();
  for (int plane = 1; plane < kGushPlanes; ++plane)
    EXPECT_EQ(plane_code(generated.gush, plane).size(), length) << plane;
  EXPECT_GT(word_at(generated.gush, entry_offset(3) + 1), 32767);
  EXPECT_EQ(generated.gush[0], 64);
}

TEST(EncodeDiStepTest, ShortFormEndsAt127) {
  uint8_t bytes[4] = {};
  ASSERT_EQ(encode_di_step(1, bytes), 3);
  EXPECT_EQ(Bytes(bytes, bytes + 3), (Bytes{0x83, 0xC7, 0x01}));
  ASSERT_EQ(encode_di_step(127, bytes), 3);
  EXPECT_EQ(Bytes(bytes, bytes + 3), (Bytes{0x83, 0xC7, 0x7F}));
  ASSERT_EQ(encode_di_step(128, bytes), 4);
  EXPECT_EQ(Bytes(bytes, bytes + 4), (Bytes{0x81, 0xC7, 0x80, 0x00}));
  ASSERT_EQ(encode_di_step(0x1234, bytes), 4);
  EXPECT_EQ(Bytes(bytes, bytes + 4), (Bytes{0x81, 0xC7, 0x34, 0x12}));
}

// Constructed tables at radius 64: 32 columns a plane row, row-end skip 48.
class ConstructedTableTest : public ::testing::Test {
 protected:
  void SetUp() override { clear_table(&table); }
  static constexpr int kRadius = 64;
  static PixelTable table;
};
PixelTable ConstructedTableTest::table;

TEST_F(ConstructedTableTest, EmptyPlanesAreASingleReturn) {
  put_pixel(&table, 5, 1, 10, 20);
  Generated generated = generate(kRadius, table);
  ASSERT_TRUE(generated.fits) << generated.error;
  EXPECT_EQ(plane_code(generated.gush, 0), Bytes{kOpRetf});
  EXPECT_EQ(plane_code(generated.gush, 2), Bytes{kOpRetf});
  EXPECT_EQ(plane_code(generated.gush, 3), Bytes{kOpRetf});
  PlaneBuilder expected(plane_sources(table, kRadius, 1));
  expected.add_di(5 * 80).single().retf();
  EXPECT_EQ(plane_code(generated.gush, 1), expected.bytes());
}

TEST_F(ConstructedTableTest, GapOverTwoRowsTakesTheLongForm) {
  // From just past column index 31 of row 0 to column index 0 of row 2:
  // 48 + 80 = 128 bytes.
  put_pixel(&table, 0, 124, 1, 2);
  put_pixel(&table, 2, 0, 3, 4);
  Generated generated = generate(kRadius, table);
  ASSERT_TRUE(generated.fits) << generated.error;
  PlaneBuilder expected(plane_sources(table, kRadius, 0));
  expected.add_di(31).single().add_di(128).single().retf();
  EXPECT_EQ(plane_code(generated.gush, 0), expected.bytes());
}

TEST_F(ConstructedTableTest, EmptyRowBetweenRowsTakesTheLongForm) {
  for (int k = 40; k < 80; k += 4) {
    put_pixel(&table, 10, k, 7, 8);
    put_pixel(&table, 12, k, 9, 10);
  }
  Generated generated = generate(kRadius, table);
  ASSERT_TRUE(generated.fits) << generated.error;
  PlaneBuilder expected(plane_sources(table, kRadius, 0));
  expected.add_di(10 * 80 + 10);
  for (int i = 0; i < 5; ++i)
    expected.pair();
  // From past column index 19 of row 10 to index 10 of row 12.
  expected.add_di(12 + 48 + 80 + 10);
  for (int i = 0; i < 5; ++i)
    expected.pair();
  expected.retf();
  EXPECT_EQ(plane_code(generated.gush, 0), expected.bytes());
}

TEST_F(ConstructedTableTest, HeldPixelIsStoredBeforeTheNextRowsStep) {
  // Three pixels end row 3 of plane 0: a pair, then a single held over the row end.
  for (int k = 116; k < 128; k += 4)
    put_pixel(&table, 3, k, 1, 1);
  put_pixel(&table, 4, 0, 2, 2);
  Generated generated = generate(kRadius, table);
  PlaneBuilder expected(plane_sources(table, kRadius, 0));
  expected.add_di(3 * 80 + 29).pair().single().add_di(48).single().retf();
  EXPECT_EQ(plane_code(generated.gush, 0), expected.bytes());
}

TEST_F(ConstructedTableTest, LongitudeFFWithAnOrdinaryLatitudeIsDrawn) {
  put_pixel(&table, 0, 0, 0xFF, 127);
  put_pixel(&table, 0, 4, 0xFF, 0);
  put_pixel(&table, 0, 8, 0, 0xFF);
  Generated generated = generate(kRadius, table);
  Bytes code = plane_code(generated.gush, 0);
  uint16_t d = kSourceRowPitch * 127 + 0xFF;
  EXPECT_EQ(code, (Bytes{kOpMovByte, kModRmAlSi, static_cast<uint8_t>(d & 0xFF), static_cast<uint8_t>(d >> 8),
                         kOpMovByte, kModRmAhSi, 0xFF, 0x00, kOpStosw, kOpMovByte, kModRmAlSi, 0x00, 0xFE,
                         kOpStosb, kOpRetf}));
}

// Planes 0 to 2 wholly on the planet take 3 x 18814 bytes after the header,
// so plane 3 starts at 56455. Its first `dense` pixels in visiting order are
// on the planet, then the pixels of `tail` follow (true: on).
void fill_near_space_limit(PixelTable* table, int dense, std::initializer_list<bool> tail) {
  clear_table(table);
  for (int r = 0; r < 128; ++r)
    for (int k = 0; k < 128; ++k)
      if (k % kGushPlanes != 3)
        put_pixel(table, r, k, 1, 1);
  std::vector<bool> plane3(static_cast<size_t>(dense), true);
  plane3.insert(plane3.end(), tail);
  for (size_t i = 0; i < plane3.size(); ++i) {
    if (plane3[i])
      put_pixel(table, static_cast<int>(i / 32), static_cast<int>(i % 32) * 4 + 3, 1, 1);
  }
}

TEST_F(ConstructedTableTest, WriteOffsetMayReachTheSpaceLimit) {
  // The last pixel of plane 3 brings the write offset to exactly 65500;
  // its STOSB and the RETF follow.
  fill_near_space_limit(&table, 1966, {false, true, false, true});
  Generated generated = generate(kRadius, table);
  ASSERT_TRUE(generated.fits) << generated.error;
  EXPECT_EQ(plane_start(generated.gush, 3), 56455);
  EXPECT_EQ(generated.gush.size(), 65502u);
  EXPECT_EQ(generated.gush[65500], kOpStosb);
  EXPECT_EQ(generated.gush[65501], kOpRetf);
}

TEST_F(ConstructedTableTest, WriteOffsetPastTheSpaceLimitStops) {
  fill_near_space_limit(&table, 1968, {false, true});
  Generated generated = generate(kRadius, table);
  EXPECT_FALSE(generated.fits);
  EXPECT_EQ(generated.error, "the gush of radius 64 outgrows its buffer");
  EXPECT_EQ(generated.gush.size(), 65501u);
}

// Runs compile_gush in a scratch folder, keeping what it printed.
class CompileGushTest : public ::testing::Test {
 protected:
  void SetUp() override { clear_table(&table); }

  CompileResult compile(int radius, GushAllocator allocate = malloc, const std::string& name = "") {
    ConsoleCapture console;
    error.clear();
    CompileResult result =
        compile_gush(radius, table, (name.empty() ? path : name).c_str(), allocate, &error);
    printed = console.text();
    return result;
  }

  void write_file(const Bytes& content) { ASSERT_TRUE(write_bytes(path, content)); }

  // The file's content, or nothing when it is missing.
  bool read_file(Bytes* content) {
    if (!std::filesystem::exists(path))
      return false;
    *content = read_bytes(path);
    return true;
  }

  static void* no_memory(size_t) { return nullptr; }

  ScratchFolder scratch;
  const std::string folder = scratch.root().string();
  const std::string path = scratch.path("GUSH.DAT");
  std::string printed;
  std::string error;
  static PixelTable table;
};
PixelTable CompileGushTest::table;

TEST_F(CompileGushTest, SavesTheGushAndReportsItsLength) {
  {
    ConsoleCapture quiet;
    sample_sphere(4, 10, 20, &table);
  }
  write_file(Bytes(1000, 0x55));
  ASSERT_EQ(compile(4), CompileResult::kSaved);
  EXPECT_EQ(printed, "Compiling data\n\nData saved to " + path + ", length 347 bytes\n");
  Bytes saved;
  ASSERT_TRUE(read_file(&saved));
  EXPECT_EQ(saved, generate(4, table).gush);
}

TEST_F(CompileGushTest, NoBufferLeavesTheFileAlone) {
  write_file(Bytes{1, 2, 3});
  EXPECT_EQ(compile(4, no_memory), CompileResult::kOutOfMemory);
  EXPECT_EQ(printed, "Compiling data\nERROR: Run out of memory\n");
  Bytes kept;
  ASSERT_TRUE(read_file(&kept));
  EXPECT_EQ(kept, (Bytes{1, 2, 3}));
}

TEST_F(CompileGushTest, PassingTheSpaceLimitWritesNothingAndEndsWithZero) {
  fill_near_space_limit(&table, 1968, {false, true});
  EXPECT_EQ(compile(64), CompileResult::kOutOfSpace);
  EXPECT_EQ(printed, "Compiling data\nSorry, run out of space for gush\nTry a smaller planet radius\n");
  Bytes none;
  EXPECT_FALSE(read_file(&none));

  write_file(Bytes{9});
  EXPECT_EQ(compile(64), CompileResult::kOutOfSpace);
  Bytes kept;
  ASSERT_TRUE(read_file(&kept));
  EXPECT_EQ(kept, Bytes{9});
}

TEST_F(CompileGushTest, GushEndingAtTheSpaceLimitIsSaved) {
  fill_near_space_limit(&table, 1966, {false, true, false, true});
  ASSERT_EQ(compile(64), CompileResult::kSaved);
  EXPECT_EQ(printed, "Compiling data\n\nData saved to " + path + ", length 65502 bytes\n");
  Bytes saved;
  ASSERT_TRUE(read_file(&saved));
  EXPECT_EQ(saved.size(), 65502u);
}

TEST_F(CompileGushTest, UncreatableFileIsAnError) {
  std::string missing = folder + "/no/such/folder/GUSH.DAT";
  put_pixel(&table, 0, 0, 1, 1);
  EXPECT_EQ(compile(4, malloc, missing), CompileResult::kCannotSave);
  EXPECT_EQ(printed, "Compiling data\nERROR: Cannot create " + missing + "\n");
  EXPECT_EQ(error, missing + ": No such file or directory");
}

}  // namespace
