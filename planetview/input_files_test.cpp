/*
 * Writes small files into a scratch folder, loads them back and compares either the decoded result
 * or the whole error line, so a change of wording in a message breaks these tests. Map bytes go
 * through load_map, which hands what it read to check_map; one test calls check_map directly to
 * show that both give the same verdicts. Gush files go through load_gush, and the expected faults
 * come from calling read_gush on the same bytes.
 */
#include "planetview/input_files.h"

#include <gtest/gtest.h>

#include "gush/format.h"
#include "testing/gushes.h"
#include "testing/scratch.h"

namespace {

class InputFilesTest : public testing::Test {
 protected:
  // Loops call this repeatedly with one name, so each write has to replace the earlier file whole,
  // even when the new data is shorter.
  std::string put(const std::string& name, const std::vector<uint8_t>& data) {
    std::string path = folder_.path(name);
    write_bytes(path, data);
    return path;
  }
  // googletest builds a new fixture object for each test, so this member is constructed afresh and
  // tests do not share it.
  ScratchFolder folder_;
};

TEST_F(InputFilesTest, MapLoadsByteForByte) {
  std::vector<uint8_t> expected = make_test_map();
  std::string path = put("TALU.DAT", expected);
  uint8_t map[kMapSize];
  std::string error;
  ASSERT_TRUE(load_map(path.c_str(), map, &error)) << error;
  EXPECT_EQ(std::vector<uint8_t>(map, map + kMapSize), expected);
}

TEST_F(InputFilesTest, MapOfAnotherLengthIsRefused) {
  // The sizes sit on both sides of the valid 32768, with empty and double length as the extremes.
  for (size_t size :
       {size_t{0}, size_t{1}, size_t{kMapSize - 1}, size_t{kMapSize + 1}, size_t{2 * kMapSize}}) {
    std::vector<uint8_t> data(size, kLowestClass);
    std::string path = put("TALU.DAT", data);
    uint8_t map[kMapSize];
    std::string error;
    EXPECT_FALSE(load_map(path.c_str(), map, &error)) << size;
    // Reading stops at 32769 bytes, so files of 32769 and 65536 bytes give the same message, while
    // 32767 is reported exactly.
    std::string told = size > kMapSize ? "more than 32768" : std::to_string(size);
    EXPECT_EQ(error, path + ": " + told + " bytes, a map file holds exactly 32768");
  }
}

TEST_F(InputFilesTest, MapWithAByteThatIsNoHeightClassIsRefused) {
  struct Case {
    size_t offset;
    uint8_t value;
  };
  // First, inner and last offset, paired with the values just outside 1 to 80 and the largest
  // byte.
  for (Case bad : {Case{0, 0}, Case{5000, 81}, Case{kMapSize - 1, 255}}) {
    std::vector<uint8_t> data = make_test_map();
    data[bad.offset] = bad.value;
    std::string path = put("TALU.DAT", data);
    uint8_t map[kMapSize];
    std::string error;
    EXPECT_FALSE(load_map(path.c_str(), map, &error));
    EXPECT_EQ(error, path + ": offset " + std::to_string(bad.offset) + ": byte " + std::to_string(bad.value) +
                         " is no height class (1 to 80)");
  }
}

// A map read elsewhere (the web page's file picker) is checked as a loaded
// one, under the name given, a longer file by its first kMapSize + 1 bytes.
TEST_F(InputFilesTest, MapBytesAreCheckedAsAMapFileIs) {
  std::vector<uint8_t> good = make_test_map();
  uint8_t map[kMapSize];
  std::string error;
  ASSERT_TRUE(check_map("mine.dat", good.data(), good.size(), map, &error)) << error;
  EXPECT_EQ(std::vector<uint8_t>(map, map + kMapSize), good);

  std::vector<uint8_t> bad = good;
  bad[7] = 0;
  EXPECT_FALSE(check_map("mine.dat", bad.data(), bad.size(), map, &error));
  EXPECT_EQ(error, "mine.dat: offset 7: byte 0 is no height class (1 to 80)");
  std::vector<uint8_t> longer = good;
  longer.push_back(kLowestClass);
  EXPECT_FALSE(check_map("long.dat", longer.data(), longer.size(), map, &error));
  EXPECT_EQ(error, "long.dat: more than 32768 bytes, a map file holds exactly 32768");
  for (const char* name : {"TALU.DAT", "-"}) {
    std::vector<uint8_t> data(100, 5);
    std::string loaded;
    std::string path = put("short.dat", data);
    EXPECT_FALSE(load_map(path.c_str(), map, &loaded));
    EXPECT_FALSE(check_map(name, data.data(), data.size(), map, &error));
    // Cutting the path off the loaded message leaves ": 100 bytes, ...", which must follow the
    // given name. check_map uses that name as it stands, so "-" stays "-" here, whereas load_map
    // would show "standard input".
    EXPECT_EQ(error, std::string(name) + loaded.substr(path.size()));
  }
}

TEST_F(InputFilesTest, MissingFilesAreNamed) {
  std::string path = folder_.path("none.DAT");
  uint8_t map[kMapSize];
  Gush gush;
  std::string error;
  EXPECT_FALSE(load_map(path.c_str(), map, &error));
  EXPECT_EQ(error, path + ": cannot open: No such file or directory");
  EXPECT_FALSE(load_gush(path.c_str(), &gush, &error));
  // The same string is passed twice, so this also shows that an error replaces the old text and is
  // not appended.
  EXPECT_EQ(error, path + ": cannot open: No such file or directory");
}

TEST_F(InputFilesTest, GushLoadsAndDecodes) {
  std::string path = put("GUSH.DAT", view_gush(8, 0, 0));
  Gush gush;
  std::string error;
  ASSERT_TRUE(load_gush(path.c_str(), &gush, &error)) << error;
  EXPECT_EQ(gush.radius, 8);
  EXPECT_EQ(gush.planes[0].start, kGushHeaderSize);
}

TEST_F(InputFilesTest, BrokenGushGivesTheReadersFirstFault) {
  std::vector<uint8_t> data = view_gush(8, 0, 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<uint8_t> odd_radius = data;
  odd_radius[0] = 9;
  std::vector<uint8_t> bad_opcode = data;
  bad_opcode[kGushHeaderSize] = 0x90;
  std::vector<uint8_t> cut(data.begin(), data.end() - 1);
  for (const Case& c : {Case{"odd radius", odd_radius}, Case{"bad opcode", bad_opcode},
                        Case{"cut short", cut}, Case{"empty", {}}}) {
    GushFault fault;
    // The reader is run without a Gush to fill, just to learn the fault. For the empty case data()
    // may be null, with size 0.
    ASSERT_FALSE(read_gush(c.file.data(), c.file.size(), nullptr, &fault)) << c.what;
    std::string path = put("GUSH.DAT", c.file);
    Gush gush;
    std::string error;
    EXPECT_FALSE(load_gush(path.c_str(), &gush, &error)) << c.what;
    EXPECT_EQ(error, path + ": offset " + std::to_string(fault.offset) + ": " + fault.message) << c.what;
  }
}

TEST_F(InputFilesTest, GushLongerThanAnyGushIsRefusedUnread) {
  // One byte over the limit, 65503 in all, is read in full but refused on its length before
  // read_gush runs, hence a message without an offset.
  std::vector<uint8_t> data(kMaxGushSize + 1, kOpRetf);
  std::string path = put("GUSH.DAT", data);
  Gush gush;
  std::string error;
  EXPECT_FALSE(load_gush(path.c_str(), &gush, &error));
  EXPECT_EQ(error, path + ": more than 65502 bytes, longer than any gush");
}

}  // namespace
