#include "viewgen/dialogue.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "testing/console_capture.h"

namespace {

struct Typed {
  const char* text;
  int radius;  // settled as a radius
  int angle;   // settled as an angle
};

// Radii outside 4..64 fall back to 32, not to the nearer bound; angles keep
// the sign they were typed with.
const Typed kTyped[] = {
    {"64", 64, 64},
    {"63", 60, 63},
    {"62", 60, 62},
    {"5", 4, 5},
    {"6", 4, 6},
    {"7", 4, 7},
    {"4", 4, 4},
    {"65", 32, 65},
    {"100", 32, 100},
    {"3", 32, 3},
    {"0", 32, 0},
    {"-8", 32, -8},
    {"360", 32, 0},
    {"-360", 32, 0},
    {"400", 32, 40},
    {"-400", 32, -40},
    {"725", 32, 5},
    {"-30", 32, -30},
    {"-370", 32, -10},
    {"719", 32, 359},
    {"+8", 8, 8},
    {"-0", 32, 0},
    {"0004", 4, 4},
    // Beyond 16 bits, and beyond any machine word: reduced digit by digit.
    {"100000", 32, 280},
    {"-100000", 32, -280},
    {"65540", 32, 20},
    {"-32772", 32, -12},
    {"100000000000000000000000000000000000000000000000000", 32, 280},
    {"-100000000000000000000000000000000000000000000000000", 32, -280},
    {"123456789012345678901234567890", 32, 90},
};

TEST(SettleViewTest, TypedValues) {
  for (const Typed& typed : kTyped) {
    int value = 0;
    ASSERT_TRUE(parse_view_number(typed.text, strlen(typed.text), &value)) << typed.text;
    ViewParameters view = settle_view_parameters(value, value, value);
    EXPECT_EQ(view.radius, typed.radius) << typed.text;
    EXPECT_EQ(view.phi, typed.angle) << typed.text;
    EXPECT_EQ(view.theta, typed.angle) << typed.text;
  }
}

TEST(SettleViewTest, SettlesAnyIntTheSameWay) {
  ViewParameters view = settle_view_parameters(INT32_MAX, INT32_MIN, -359);
  EXPECT_EQ(view.radius, 32);
  EXPECT_EQ(view.phi, INT32_MIN % 360);
  EXPECT_EQ(view.theta, -359);
}

TEST(ParseViewNumberTest, RejectsAllButSignAndDigits) {
  const char* kBad[] = {"", "abc", "3.5", "--", "-", "+", "12abc", "0x10", "1e3", "+-1", " 5", "5 "};
  for (const char* text : kBad) {
    int value = 12345;
    EXPECT_FALSE(parse_view_number(text, strlen(text), &value)) << "'" << text << "'";
    EXPECT_EQ(value, 12345) << text;
  }
  const char kWithNul[] = {'5', '\0'};
  int value = 0;
  EXPECT_FALSE(parse_view_number(kWithNul, sizeof kWithNul, &value));
}

// Runs the dialogue over input, keeping what it printed.
class DialogueTest : public ::testing::Test {
 protected:
  bool run(const std::string& input, const ViewPresets& presets = ViewPresets()) {
    FILE* in = input.empty() ? fopen("/dev/null", "r")
                             : fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    ConsoleCapture console;
    bool ok = read_view_parameters(in, presets, &view, &error);
    fclose(in);
    printed = console.text();
    return ok;
  }
  ViewParameters view = {};
  std::string error;
  std::string printed;
};

constexpr char kPrompts[] =
    "\nPlanet radius (max 64): "
    "\nBackward tilt in degrees (phi): "
    "\nClockwise turn in degrees (theta): ";

TEST_F(DialogueTest, PromptsAndEchoesTheSettledValues) {
  ASSERT_TRUE(run("70\n400\n-30\n"));
  EXPECT_EQ(printed, std::string(kPrompts) + "\nRadius = 32, Phi = 40, Theta = -30\n\n");
  EXPECT_EQ(view.radius, 32);
  EXPECT_EQ(view.phi, 40);
  EXPECT_EQ(view.theta, -30);
}

TEST_F(DialogueTest, ValuesMayShareALine) {
  ASSERT_TRUE(run("  64\t-725 719"));
  EXPECT_EQ(view.radius, 64);
  EXPECT_EQ(view.phi, -5);
  EXPECT_EQ(view.theta, 359);
}

TEST_F(DialogueTest, PresetValuesSkipTheirPrompts) {
  ViewPresets presets;
  presets.radius = {true, 63};
  presets.theta = {true, 400};
  ASSERT_TRUE(run("-370\n", presets));
  EXPECT_EQ(printed, "\nBackward tilt in degrees (phi): \nRadius = 60, Phi = -10, Theta = 40\n\n");
}

TEST_F(DialogueTest, AllPresetReadsNothing) {
  ViewPresets presets;
  presets.radius = {true, 4};
  presets.phi = {true, 0};
  presets.theta = {true, 0};
  ASSERT_TRUE(run("", presets));
  EXPECT_EQ(printed, "\nRadius = 4, Phi = 0, Theta = 0\n\n");
}

struct BadInput {
  const char* input;
  const char* error;
};

const BadInput kBadInputs[] = {
    {"abc\n0\n0\n", "cannot read the planet radius: 'abc' is not a whole number"},
    {"3.5\n0\n0\n", "cannot read the planet radius: '3.5' is not a whole number"},
    {"--\n", "cannot read the planet radius: '--' is not a whole number"},
    {"", "cannot read the planet radius: the input ended"},
    {"  \n\t", "cannot read the planet radius: the input ended"},
    {"32\n", "cannot read the backward tilt (phi): the input ended"},
    {"32 12abc 0", "cannot read the backward tilt (phi): '12abc' is not a whole number"},
    {"32 0", "cannot read the clockwise turn (theta): the input ended"},
    {"32 0 -", "cannot read the clockwise turn (theta): '-' is not a whole number"},
    {"\x01\xff", "cannot read the planet radius: '\\x01\\xFF' is not a whole number"},
    {"123456789012345678901234567890123456789x",
     "cannot read the planet radius: '12345678901234567890123456789012...' is not a whole number"},
};

TEST_F(DialogueTest, BadInputNamesTheValueAndSkipsTheEcho) {
  for (const BadInput& bad : kBadInputs) {
    SCOPED_TRACE(bad.input);
    EXPECT_FALSE(run(bad.input));
    EXPECT_EQ(error, bad.error);
    EXPECT_EQ(printed.find("Radius ="), std::string::npos);
  }
}

TEST_F(DialogueTest, NulInTheInputIsNotANumber) {
  EXPECT_FALSE(run(std::string("4\0", 2) + " 0 0"));
  EXPECT_EQ(error, "cannot read the planet radius: '4\\x00' is not a whole number");
}

// The peak resident size of this process, in kilobytes.
long peak_kilobytes() {
  struct rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Runs the dialogue in a child process over a pipe fed with head, then
// fill bytes of filler, then tail. The child must end within a time limit,
// its peak size grow by less than a memory limit, and its result pass check.
struct PipeRun {
  size_t fed = 0;     // the bytes the pipe took before the child left
  bool held = false;  // whether the child held all three
};

constexpr long kMostGrowthKilobytes = 8 << 10;
constexpr unsigned kMostSeconds = 60;

template <typename Check>
PipeRun run_over_pipe(const std::string& head, char filler, size_t fill, const std::string& tail,
                      Check check) {
  PipeRun run;
  int ends[2];
  if (pipe(ends) != 0)
    return run;
  pid_t child = fork();
  if (child < 0)
    return run;
  if (child == 0) {
    close(ends[1]);
    alarm(kMostSeconds);
    FILE* in = fdopen(ends[0], "r");
    long before = peak_kilobytes();
    ViewParameters view = {};
    std::string error;
    bool ok;
    {
      ConsoleCapture console;
      ok = read_view_parameters(in, ViewPresets(), &view, &error);
    }
    long grown = peak_kilobytes() - before;
    bool as_expected = check(ok, view, error);
    if (!as_expected || grown >= kMostGrowthKilobytes)
      fprintf(stderr, "child: %s, grew by %ld kB: %s\n", ok ? "read" : "refused", grown, error.c_str());
    _exit(as_expected && grown < kMostGrowthKilobytes ? 0 : 1);
  }
  close(ends[0]);
  sighandler_t old_pipe = signal(SIGPIPE, SIG_IGN);
  auto feed = [&](const char* data, size_t size) {
    while (size > 0) {
      ssize_t moved = write(ends[1], data, size);
      if (moved <= 0)
        return false;
      run.fed += static_cast<size_t>(moved);
      data += moved;
      size -= static_cast<size_t>(moved);
    }
    return true;
  };
  std::string chunk(1 << 16, filler);
  bool open_end = feed(head.data(), head.size());
  for (size_t done = 0; open_end && done < fill; done += chunk.size())
    open_end = feed(chunk.data(), std::min(chunk.size(), fill - done));
  if (open_end)
    feed(tail.data(), tail.size());
  close(ends[1]);
  signal(SIGPIPE, old_pipe);
  int status = 0;
  run.held = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

constexpr size_t kLongValue = 64 << 20;

// A value of any length is read in bounded memory: the angle reduced as
// its digits arrive, the radius out of range once it is.
TEST(DialoguePipeTest, AVeryLongValueIsReadInBoundedMemory) {
  // "1" and then zeros: 10^N is 280 modulo 360 for every N from 3 on.
  PipeRun run = run_over_pipe("1", '0', kLongValue, "\n-1" + std::string(kLongValue / 4, '0') + " 7\n",
                              [](bool ok, const ViewParameters& view, const std::string&) {
                                return ok && view.radius == 32 && view.phi == -280 && view.theta == 7;
                              });
  EXPECT_TRUE(run.held);
}

// A value that cannot be a number is refused at once: the rest of it is
// never read, however long.
TEST(DialoguePipeTest, ANonDigitIsRefusedAtOnce) {
  struct Flood {
    std::string head;
    char filler;
    std::string error;
  };
  const Flood kFloods[] = {
      {"12x", 'x',
       "cannot read the planet radius: '12xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' is not a whole number"},
      {"", '\0',
       "cannot read the planet radius: "
       "'\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00"
       "\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00...' is not a whole "
       "number"},
  };
  for (const Flood& flood : kFloods) {
    SCOPED_TRACE(flood.error);
    PipeRun run = run_over_pipe(flood.head, flood.filler, kLongValue, "\n0 0\n",
                                [&](bool ok, const ViewParameters&, const std::string& error) {
                                  return !ok && error == flood.error;
                                });
    EXPECT_TRUE(run.held);
    EXPECT_LT(run.fed, size_t{1} << 20) << "bytes the dialogue let in before it stopped";
  }
}

}  // namespace
