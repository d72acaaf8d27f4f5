#include "common/console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/console_capture.h"

namespace {

// The console caught for one test.
class ConsoleTest : public testing::Test {
 protected:
  std::string shown() { return capture_.text(); }

  ConsoleCapture capture_;
};

TEST_F(ConsoleTest, QuietHoldsLinesDropsProgressAndShowsPrompts) {
  set_console_quiet(true);
  console_print("Rescaling %d\n", 1);
  console_progress("   Line: %d\r", 2);
  console_prompt("Radius: ");
  EXPECT_EQ(shown(), "Radius: ");
  console_release();
  EXPECT_EQ(shown(), "Radius: Rescaling 1\n");
  console_release();
  EXPECT_EQ(shown(), "Radius: Rescaling 1\n") << "released once";
  std::string error;
  EXPECT_EQ(console_finish(false, &error), ConsoleResult::kWritten);
}

TEST_F(ConsoleTest, EndingTheLineEndsOnlyAnOpenOne) {
  set_console_quiet(false);
  console_end_line();
  EXPECT_EQ(shown(), "") << "nothing shown, no line to end";
  console_prompt("Radius: ");
  console_end_line();
  EXPECT_EQ(shown(), "Radius: \n");
  console_print("Compiling\n");
  console_end_line();
  EXPECT_EQ(shown(), "Radius: \nCompiling\n");
  console_progress("   Line: %d\r", 2);
  console_end_line();
  EXPECT_EQ(shown(), "Radius: \nCompiling\n   Line: 2\r\n") << "a progress line leaves its line open";
  std::string error;
  EXPECT_EQ(console_finish(false, &error), ConsoleResult::kWritten);
}

TEST_F(ConsoleTest, LongLinesAreHeldWhole) {
  set_console_quiet(true);
  std::string long_line(5000, 'x');
  console_print("%s\n", long_line.c_str());
  console_release();
  EXPECT_EQ(shown(), long_line + "\n");
}

TEST_F(ConsoleTest, AFailedStreamIsWrittenNoMoreAndNamesItsReason) {
  FILE* full = fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  set_console_output(full);
  console_prompt("a prompt: ");
  console_print("a line\n");
  std::string error;
  EXPECT_EQ(console_finish(false, &error), ConsoleResult::kFailed);
  EXPECT_EQ(error, strerror(ENOSPC));
  EXPECT_EQ(console_write("bytes", 5, &error), ConsoleResult::kFailed) << "written no more";
  capture_.resume();
  fclose(full);
  EXPECT_EQ(console_finish(false, &error), ConsoleResult::kWritten) << "a new stream starts clean";
}

TEST_F(ConsoleTest, AReaderThatWentAwayIsToldApart) {
  ignore_broken_pipes();
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  FILE* pipe_end = fdopen(ends[1], "w");
  ASSERT_NE(pipe_end, nullptr);
  set_console_output(pipe_end);
  std::string error;
  EXPECT_EQ(console_write("bytes", 5, &error), ConsoleResult::kReaderGone);
  EXPECT_EQ(error, strerror(EPIPE));
  error.clear();
  console_prompt("a prompt: ");
  EXPECT_EQ(console_finish(false, &error), ConsoleResult::kReaderGone);
  EXPECT_EQ(error, strerror(EPIPE));
  capture_.resume();
  fclose(pipe_end);
}

}  // namespace
