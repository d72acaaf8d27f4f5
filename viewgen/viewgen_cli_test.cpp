// Runs the built viewgen in a scratch folder, the way a user would, and
// checks what it prints, its exit status, and that a bad run leaves an
// existing GUSH.DAT exactly as it was.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::string kOldContent = "an old gush that must survive";

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_all(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::set<std::string> folder_entries(const std::string& folder) {
  std::set<std::string> names;
  DIR* dir = opendir(folder.c_str());
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..")
      names.insert(name);
  }
  closedir(dir);
  return names;
}

struct Outcome {
  int status;
  std::string out, err;
};

class ViewgenCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/viewgen_cli_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    scratch = name;
    folder = scratch + "/run";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    gush = folder + "/GUSH.DAT";
  }
  void TearDown() override {
    std::string command = "rm -rf '" + scratch + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }

  // Runs viewgen with args inside the run folder, input on standard input;
  // the captured streams live outside it. A prefix is shell text run first,
  // in the shell that then becomes viewgen.
  Outcome run(const std::string& args, const std::string& input, const std::string& prefix = "") {
    write_all(scratch + "/in", input);
    std::string program = "'" VIEWGEN_PATH "' ";
    if (!prefix.empty())
      program = "sh -c '" + prefix + "exec \"$0\" \"$@\"' " + program;
    std::string command = "cd '" + folder + "' && " + program + args + " <'" + scratch + "/in' >'" + scratch +
                          "/out' 2>'" + scratch + "/err'";
    int raw = system(command.c_str());
    Outcome result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = read_all(scratch + "/out");
    result.err = read_all(scratch + "/err");
    return result;
  }

  std::string scratch, folder, gush;
};

constexpr char kPrompts[] =
    "\nPlanet radius (max 64): "
    "\nBackward tilt in degrees (phi): "
    "\nClockwise turn in degrees (theta): ";

TEST_F(ViewgenCliTest, DialogueRunWritesTheGush) {
  Outcome result = run("", "4\n0\n0\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, std::string(kPrompts) +
                            "\nRadius = 4, Phi = 0, Theta = 0\n\n"
                            "Calculating 8 lines\n"
                            "   Line: 0\r   Line: 1\r   Line: 2\r   Line: 3\r"
                            "   Line: 4\r   Line: 5\r   Line: 6\r   Line: 7\r"
                            "Compiling data\n"
                            "\nData saved to GUSH.DAT, length 347 bytes\n");
  std::string saved = read_all(gush);
  ASSERT_EQ(saved.size(), 347u);
  EXPECT_EQ(saved.substr(0, 13), std::string("\x04\xE9\x09\x00\xE9\x57\x00\xE9\xAD\x00\xE9\x00\x01", 13));
  EXPECT_EQ(folder_entries(folder), std::set<std::string>{"GUSH.DAT"});
}

TEST_F(ViewgenCliTest, OptionsGiveValuesWithoutPrompts) {
  Outcome result = run("--radius 70 --phi=100000 --theta -100000 -q -o other.dat", "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "\nRadius = 32, Phi = 280, Theta = -280\n\n"
            "Calculating 64 lines\n"
            "Compiling data\n"
            "\nData saved to other.dat, length " +
                std::to_string(read_all(folder + "/other.dat").size()) + " bytes\n");
  EXPECT_EQ(folder_entries(folder), std::set<std::string>{"other.dat"});
}

TEST_F(ViewgenCliTest, HelpAndVersion) {
  Outcome help = run("--help", "");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: viewgen"), std::string::npos);
  EXPECT_NE(help.out.find("100000 means 280"), std::string::npos);
  Outcome version = run("--version", "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "viewgen " PLANET_VERSION "\n");
  EXPECT_TRUE(folder_entries(folder).empty());
}

TEST_F(ViewgenCliTest, BadOptionsChangeNothing) {
  const char* kBad[][2] = {
      {"--bogus", "unknown option '--bogus'"},
      {"-x", "unknown option '-x'"},
      {"extra", "unexpected argument 'extra'"},
      {"--radius", "--radius needs a whole number"},
      {"--radius 3.5", "bad radius '3.5': it must be a whole number"},
      {"--phi abc", "bad phi 'abc': it must be a whole number"},
      {"--theta --", "bad theta '--': it must be a whole number"},
      {"-o", "-o needs a file name"},
      {"--output ''", "the output file name is empty"},
  };
  write_all(gush, kOldContent);
  for (const auto& bad : kBad) {
    SCOPED_TRACE(bad[0]);
    Outcome result = run(bad[0], "4\n0\n0\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string("viewgen: ") + bad[1] + " (try 'viewgen --help')\n");
    EXPECT_EQ(read_all(gush), kOldContent);
    EXPECT_EQ(folder_entries(folder), std::set<std::string>{"GUSH.DAT"});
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
  write_all(gush, kOldContent);
  for (const auto& bad : kBad) {
    SCOPED_TRACE(bad[0]);
    Outcome result = run("", bad[0]);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, std::string("viewgen: ") + bad[1] + "\n");
    EXPECT_EQ(result.out.find("Radius ="), std::string::npos);
    EXPECT_EQ(read_all(gush), kOldContent);
    EXPECT_EQ(folder_entries(folder), std::set<std::string>{"GUSH.DAT"});
  }
}

TEST_F(ViewgenCliTest, FullDiskKeepsTheOldGush) {
  write_all(gush, kOldContent);
  // A file size limit of one block stands in for a full disk; the quiet
  // console keeps standard output under it.
  Outcome result = run("-q --radius 64 --phi 0 --theta 0", "", "ulimit -f 1; trap \"\" XFSZ; ");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("Compiling data\nERROR: Cannot create GUSH.DAT\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("Data saved"), std::string::npos);
  EXPECT_NE(result.err.find("viewgen: GUSH.DAT: "), std::string::npos) << result.err;
  EXPECT_EQ(read_all(gush), kOldContent);
  EXPECT_EQ(folder_entries(folder), std::set<std::string>{"GUSH.DAT"});
}

}  // namespace
