/*
 * Runs save_file against real scratch folders and compares the content, the mode and the names
 * left there. Sizes lie on both sides of 65536, since the 16-bit length ends there.
 */
#include "planetview/save_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "planetview/test_files.h"

namespace {

// Adding i / 251 keeps the pattern from repeating every 256 bytes. Byte 65536 is 5 where byte 0 is
// 0, so a length or offset cut to 16 bits shows.
std::vector<uint8_t> counting_bytes(size_t size) {
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; ++i)
    data[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return data;
}

// Both sides of the 16-bit block saver's limit, and well past it.
class SaveFileSizeTest : public testing::TestWithParam<size_t> {};

TEST_P(SaveFileSizeTest, ReplacesTheTargetWhole) {
  ScratchFolder folder;
  std::string path = folder.path("out.gif");
  // Longer than all but the last size, so an old tail left behind would show.
  write_bytes(path, std::vector<uint8_t>(200000, 0xEE));
  std::vector<uint8_t> data = counting_bytes(GetParam());
  std::string error;
  ASSERT_TRUE(save_file(path.c_str(), data, &error)) << error;
  EXPECT_EQ(read_bytes(path), data);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"out.gif"});
}

INSTANTIATE_TEST_SUITE_P(Sizes, SaveFileSizeTest,
                         testing::Values(0, 1, 65535, 65536, 65537, 300000));

TEST(SaveFileTest, KeepsTheTargetsMode) {
  ScratchFolder folder;
  std::string path = folder.path("out.gif");
  write_bytes(path, {1});
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  std::string error;
  ASSERT_TRUE(save_file(path.c_str(), counting_bytes(70000), &error)) << error;
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The mask drops the file type and keeps the permission bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(SaveFileTest, FailureLeavesNothingBehind) {
  for (size_t size : {size_t{100}, size_t{100000}}) {
    ScratchFolder folder;
    std::string error;
    std::string missing = folder.path("no/such/folder/out.png");
    EXPECT_FALSE(save_file(missing.c_str(), counting_bytes(size), &error)) << size;
    EXPECT_EQ(error, missing + ": cannot write: No such file or directory");

    // A folder where the picture should go is not replaced.
    std::string taken = folder.path("taken");
    ASSERT_EQ(mkdir(taken.c_str(), 0755), 0);
    EXPECT_FALSE(save_file(taken.c_str(), counting_bytes(size), &error)) << size;
    // rfind from position 0 tests for a prefix; the system's reason is left open.
    EXPECT_EQ(error.rfind(taken + ": cannot write: ", 0), 0u) << error;
    EXPECT_EQ(folder.names(), std::vector<std::string>{"taken"}) << size;
  }
}

}  // namespace
