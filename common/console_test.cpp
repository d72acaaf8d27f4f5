#include "common/console.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/console_capture.h"
#include "testing/run_program.h"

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

// A failed run ends the same way in every program: the held lines, a note
// when they could not be shown, then its reason, and status 1.
TEST(EndFailedRunDeathTest, HeldLinesNoteAndReasonInThatOrder) {
  auto end = [](const char* console, bool product, const char* reason) {
    // A stream of its own on standard error, which closing the console leaves open.
    set_console_output(console ? fopen(console, "w") : fdopen(dup(STDERR_FILENO), "w"));
    set_console_quiet(true);
    console_print("Rescaling\n");
    std::string error;
    if (product)
      console_write("bytes", 5, &error);
    exit(end_failed_run("prog", reason));
  };
  EXPECT_EXIT(end(nullptr, false, "m.png: cannot write"), testing::ExitedWithCode(1),
              "^Rescaling\nprog: m.png: cannot write\n$");
  EXPECT_EXIT(end(nullptr, false, ""), testing::ExitedWithCode(1), "^Rescaling\n$");
  EXPECT_EXIT(end("/dev/full", false, "m.png: cannot write"), testing::ExitedWithCode(1),
              "^prog: standard output: No space left on device \\(the console lines are lost\\)\n"
              "prog: m.png: cannot write\n$");
  EXPECT_EXIT(end("/dev/full", true, "standard output: cannot write"), testing::ExitedWithCode(1),
              "^prog: standard output: cannot write\n$");
}

// Takes more memory than the address space left allows, as a run does
// once its memory is gone; called as a function, not a new-expression, so
// that no compiler may leave the allocation out.
void take_too_much() {
  constexpr rlim_t kRoom = rlim_t{64} << 20;
  struct rlimit limit = {kRoom, kRoom};
  setrlimit(RLIMIT_AS, &limit);
  void* block = ::operator new (size_t{kRoom});
  ::operator delete(block);
}

// Takes memory in blocks of 24 bytes until there is none, so that no
// space is left between them for the handler to find.
void use_up_memory() {
  constexpr rlim_t kRoom = rlim_t{64} << 20;
  struct rlimit limit = {kRoom, kRoom};
  setrlimit(RLIMIT_AS, &limit);
  for (;;) {
    void* volatile block = ::operator new (size_t{24});
    (void)block;
  }
}

TEST(OutOfMemoryDeathTest, HeldLinesThenOneLineAndStatusOne) {
  if (!kAddressLimitWorks)
    GTEST_SKIP() << "AddressSanitizer's allocator reports a failed allocation itself";
  struct Case {
    bool quiet;
    const char* console_line;
    void (*run_out)();
    const char* shown;
  };
  const Case kCases[] = {
      {true, nullptr, take_too_much, "^Rescaling\nprog: out of memory\n$"},
      {false, nullptr, use_up_memory, "^Rescaling\nprog: out of memory\n$"},
      {true, "ERROR: Run out of memory\n", take_too_much, "^Rescaling\nERROR: Run out of memory\n$"},
      {false, "ERROR: Run out of memory\n", use_up_memory, "^Rescaling\nERROR: Run out of memory\n$"},
      {true, "ERROR: Run out of memory\n", use_up_memory, "^Rescaling\nERROR: Run out of memory\n$"},
  };
  for (const Case& c : kCases) {
    auto run = [&] {
      set_console_output(stderr);
      set_console_quiet(c.quiet);
      console_print("Rescaling\n");
      end_runs_out_of_memory("prog", c.console_line);
      c.run_out();
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(1), c.shown) << c.quiet << " " << (c.console_line != nullptr);
  }
}

// A prompt's open line is ended before the program's own line, unless a
// terminal's Enter ended it.
TEST(OutOfMemoryDeathTest, APromptsLineEndsFirst) {
  if (!kAddressLimitWorks)
    GTEST_SKIP() << "AddressSanitizer's allocator reports a failed allocation itself";
  if (isatty(fileno(stdin)))
    GTEST_SKIP() << "standard input is a terminal";
  auto run = [] {
    set_console_output(stderr);
    set_console_quiet(true);
    console_print("Rescaling\n");
    console_prompt("Radius? ");
    end_runs_out_of_memory("prog", "ERROR: Run out of memory\n");
    use_up_memory();
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(1), "^Radius\\? \nRescaling\nERROR: Run out of memory\n$");
}

}  // namespace
