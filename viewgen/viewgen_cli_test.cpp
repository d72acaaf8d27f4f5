// Runs the built viewgen in a scratch folder, the way a user would, and
// checks what it prints, its exit status, and that a bad run leaves an
// existing GUSH.DAT exactly as it was.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/scratch.h"

namespace {

const std::string kOldContent = "an old gush that must survive";
// Stands in for a full disk: the quiet console's lines fit under it, a gush
// of radius 64 does not.
constexpr long kFullDiskBytes = 512;

// Runs viewgen in a fresh folder; the captured streams live outside it.
class ViewgenCliTest : public ::testing::Test {
 protected:
  RunOutcome run(std::vector<std::string> args, const std::string& input, long file_limit = kNoFileLimit) {
    RunRequest request{VIEWGEN_PATH, std::move(args), input};
    request.file_limit = file_limit;
    return run_program(request, scratch.root());
  }

  std::set<std::string> folder_entries() const {
    std::vector<std::string> names = scratch.names();
    return std::set<std::string>(names.begin(), names.end());
  }

  ScratchFolder scratch;
  const std::string folder = scratch.root().string();
  const std::string gush = scratch.path("GUSH.DAT");
};

constexpr char kPrompts[] =
    "\nPlanet radius (max 64): "
    "\nBackward tilt in degrees (phi): "
    "\nClockwise turn in degrees (theta): ";

TEST_F(ViewgenCliTest, DialogueRunWritesTheGush) {
  RunOutcome result = run({}, "4\n0\n0\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, std::string(kPrompts) +
                            "\nRadius = 4, Phi = 0, Theta = 0\n\n"
                            "Calculating 8 lines\n"
                            "   Line: 0\r   Line: 1\r   Line: 2\r   Line: 3\r"
                            "   Line: 4\r   Line: 5\r   Line: 6\r   Line: 7\r"
                            "Compiling data\n"
                            "\nData saved to GUSH.DAT, length 347 bytes\n");
  std::string saved = read_whole(gush);
  ASSERT_EQ(saved.size(), 347u);
  EXPECT_EQ(saved.substr(0, 13), std::string("\x04\xE9\x09\x00\xE9\x57\x00\xE9\xAD\x00\xE9\x00\x01", 13));
  EXPECT_EQ(folder_entries(), std::set<std::string>{"GUSH.DAT"});
}

std::string progress_lines(int lines) {
  std::string text;
  for (int r = 0; r < lines; ++r)
    text += "   Line: " + std::to_string(r) + "\r";
  return text;
}

TEST_F(ViewgenCliTest, OptionsGiveValuesWithoutPrompts) {
  RunOutcome result = run({"--radius", "70", "--phi=100000", "--theta", "-100000", "-o", "other.dat"}, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "\nRadius = 32, Phi = 280, Theta = -280\n\n"
            "Calculating 64 lines\n" +
                progress_lines(64) +
                "Compiling data\n"
            "\nData saved to other.dat, length " +
                std::to_string(read_whole(folder + "/other.dat").size()) + " bytes\n");
  EXPECT_EQ(folder_entries(), std::set<std::string>{"other.dat"});
}

TEST_F(ViewgenCliTest, HelpAndVersion) {
  RunOutcome help = run({"--help"}, "");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: viewgen"), std::string::npos);
  EXPECT_NE(help.out.find("100000 means 280"), std::string::npos);
  RunOutcome version = run({"--version"}, "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "viewgen (planet tools) " PLANET_VERSION "\n");
  EXPECT_TRUE(folder_entries().empty());
}

TEST_F(ViewgenCliTest, BadOptionsChangeNothing) {
  struct Bad {
    std::vector<std::string> args;
    const char* message;
  };
  const Bad kBad[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"extra"}, "unexpected argument 'extra'"},
      {{"--radius"}, "option '--radius' needs a whole number"},
      {{"--radius", "3.5"}, "bad radius '3.5': it must be a whole number"},
      {{"--phi", "abc"}, "bad phi 'abc': it must be a whole number"},
      {{"--theta", "--"}, "bad theta '--': it must be a whole number"},
      {{"-o"}, "option '-o' needs a file name"},
      {{"-o", "-"}, "the output cannot be '-': standard output carries the console lines"},
      {{"--output", ""}, "the output file name is empty"},
  };
  ASSERT_TRUE(write_whole(gush, kOldContent));
  for (const Bad& bad : kBad) {
    SCOPED_TRACE(spell_command(bad.args));
    RunOutcome result = run(bad.args, "4\n0\n0\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string("viewgen: ") + bad.message + "\nTry 'viewgen --help' for more information.\n");
    EXPECT_EQ(read_whole(gush), kOldContent);
    EXPECT_EQ(folder_entries(), std::set<std::string>{"GUSH.DAT"});
  }
}

TEST_F(ViewgenCliTest, UnreadableInputChangesNothing) {
  const char* kBad[][2] = {
      {"abc\n0\n0\n", "cannot read the planet radius: 'abc' is not a whole number"},
      {"3.5\n0\n0\n", "cannot read the planet radius: '3.5' is not a whole number"},
      {"--\n0\n0\n", "cannot read the planet radius: '--' is not a whole number"},
      {"", "cannot read the planet radius: the input ended"},
      {"32\n10\n", "cannot read the clockwise turn (theta): the input ended"},
  };
  ASSERT_TRUE(write_whole(gush, kOldContent));
  for (const auto& bad : kBad) {
    SCOPED_TRACE(bad[0]);
    RunOutcome result = run({}, bad[0]);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, std::string("viewgen: ") + bad[1] + "\n");
    EXPECT_EQ(result.out.find("Radius ="), std::string::npos);
    EXPECT_EQ(read_whole(gush), kOldContent);
    EXPECT_EQ(folder_entries(), std::set<std::string>{"GUSH.DAT"});
  }
}

TEST_F(ViewgenCliTest, FullDiskKeepsTheOldGush) {
  ASSERT_TRUE(write_whole(gush, kOldContent));
  RunOutcome result = run({"-q", "--radius", "64", "--phi", "0", "--theta", "0"}, "", kFullDiskBytes);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("Compiling data\nERROR: Cannot create GUSH.DAT\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("Data saved"), std::string::npos);
  EXPECT_NE(result.err.find("viewgen: GUSH.DAT: "), std::string::npos) << result.err;
  EXPECT_EQ(read_whole(gush), kOldContent);
  EXPECT_EQ(folder_entries(), std::set<std::string>{"GUSH.DAT"});
}

}  // namespace
