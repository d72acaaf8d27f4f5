#include "common/file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "testing/scratch.h"

namespace {

namespace fs = std::filesystem;

class FileTest : public testing::Test {
 protected:
  void write(const std::string& bytes) { ASSERT_TRUE(write_whole(name_, bytes)); }
  std::string content() const { return read_whole(name_); }

  ScratchFolder scratch_;
  const std::string name_ = scratch_.path("data.bin");
};

TEST_F(FileTest, CreateEmptiesAnExistingFile) {
  write("old content");
  int handle = file_open(name_.c_str(), kOpenCreate);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(file_length(handle), 0);
  EXPECT_EQ(file_write(handle, "ab", 2), 2);
  EXPECT_EQ(file_close(handle), 0);
  EXPECT_EQ(content(), "ab");
}

TEST_F(FileTest, ReadWriteModeCreatesAMissingFileAndKeepsAnExistingOne) {
  int handle = file_open(name_.c_str(), kOpenReadWrite);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(file_error, 0);
  EXPECT_EQ(file_length(handle), 0);
  file_close(handle);
  EXPECT_TRUE(fs::exists(name_));

  write("kept");
  handle = file_open(name_.c_str(), kOpenReadWrite);
  ASSERT_GE(handle, 0);
  char buffer[8] = {};
  EXPECT_EQ(file_read(handle, buffer, 2), 2) << "the position starts at 0";
  EXPECT_EQ(std::string(buffer), "ke");
  file_close(handle);
  EXPECT_EQ(content(), "kept");
}

TEST_F(FileTest, ReadModeOnAMissingFileFailsAndSuccessClearsTheError) {
  EXPECT_EQ(file_open(name_.c_str(), kOpenRead), -1);
  EXPECT_EQ(file_error, ENOENT);
  EXPECT_FALSE(fs::exists(name_));
  write("x");
  int handle = file_open(name_.c_str(), kOpenRead);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(file_error, 0);
  file_close(handle);
}

TEST_F(FileTest, ReadsAtTheEndAndOnAClosedHandle) {
  write("abc");
  int handle = file_open(name_.c_str(), kOpenRead);
  ASSERT_GE(handle, 0);
  char buffer[8];
  EXPECT_EQ(file_read_far(handle, buffer, sizeof buffer), 3) << "a short read is no failure";
  EXPECT_EQ(file_error, 0);
  EXPECT_EQ(file_read(handle, buffer, sizeof buffer), 0);
  EXPECT_EQ(file_error, 0) << "the end of the file is not an error";
  ASSERT_EQ(file_close(handle), 0);
  EXPECT_EQ(file_read(handle, buffer, sizeof buffer), 0);
  EXPECT_NE(file_error, 0);
  EXPECT_EQ(file_write_far(handle, buffer, 1), 0);
  EXPECT_NE(file_error, 0);
  EXPECT_EQ(file_close(handle), -1);
  EXPECT_NE(file_error, 0);
}

TEST_F(FileTest, LengthKeepsThePosition) {
  write("0123456789abcdef");
  int handle = file_open(name_.c_str(), kOpenRead);
  ASSERT_GE(handle, 0);
  char buffer[4] = {};
  ASSERT_EQ(file_read(handle, buffer, 3), 3);
  EXPECT_EQ(file_length(handle), 16);
  EXPECT_EQ(file_read(handle, buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "345");
  file_close(handle);
  EXPECT_EQ(file_length(handle), -1);
  EXPECT_NE(file_error, 0);
}

TEST_F(FileTest, Seeks) {
  write("0123456789abcdef");
  int handle = file_open(name_.c_str(), kOpenRead);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(file_seek(handle, 10, kSeekStart), 10);
  EXPECT_EQ(file_seek(handle, -4, kSeekCurrent), 6);
  EXPECT_EQ(file_seek_zero(handle), 6);
  EXPECT_EQ(file_seek(handle, 0, kSeekEnd), 16);
  EXPECT_EQ(file_seek(handle, -1, kSeekStart), -1);
  EXPECT_EQ(file_error, EINVAL);
  EXPECT_EQ(file_seek(handle, 0, 3), -1) << "no such origin";
  EXPECT_NE(file_error, 0);
  EXPECT_EQ(file_seek(handle, 2, kSeekStart), 2);
  EXPECT_EQ(file_error, 0);
  file_close(handle);
}

}  // namespace
