// Runs the built mapgen program in a fresh folder per test and looks at
// what it leaves there and what it prints.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kMapBytes = 32768;
constexpr long kFullDiskBytes = 8192;

uint64_t fnv1a64(const std::string& bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::string console_lines(const std::string& max_min_line) {
  std::string text = "Composing riffs\nMaking 8000 fractures\n";
  for (int q = 8000; q >= 10; q -= 10)
    text += "   Strike: " + std::to_string(q) + "      \r";
  return text + max_min_line + "Rescaling\n";
}

// Each test runs the program in a fresh folder of its own.
class MapgenProgramTest : public testing::Test {
 protected:
  RunOutcome run(std::vector<std::string> args) { return run_with({MAPGEN_BINARY, std::move(args), ""}); }
  RunOutcome run_with(const RunRequest& request) { return run_program(request, folder_.root()); }

  std::set<std::string> folder_names() const {
    std::vector<std::string> names = folder_.names();
    return std::set<std::string>(names.begin(), names.end());
  }

  std::string map_file(const char* name = "TALU.DAT") const { return read_whole(folder_.root() / name); }

  ScratchFolder folder_;
};

TEST_F(MapgenProgramTest, WritesTheMapAndOnlyTheConsoleLines) {
  RunOutcome result = run({"--seed", "1"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  size_t max_at = result.out.find("Max: ");
  ASSERT_NE(max_at, std::string::npos);
  std::string max_min = result.out.substr(max_at, result.out.find('\n', max_at) + 1 - max_at);
  EXPECT_EQ(result.out, console_lines(max_min));
  EXPECT_EQ(folder_names(), std::set<std::string>{"TALU.DAT"});
  std::string map = map_file();
  ASSERT_EQ(map.size(), kMapBytes);
  bool has_lowest = false;
  bool has_highest = false;
  for (unsigned char byte : map) {
    ASSERT_TRUE(byte >= 1 && byte <= 80) << int{byte};
    has_lowest |= byte == 1;
    has_highest |= byte == 80;
  }
  EXPECT_TRUE(has_lowest);
  EXPECT_TRUE(has_highest);
}

// Pins whole maps: any change in the draws, the riff table, the strike or
// the rescaling shows here.
TEST_F(MapgenProgramTest, GoldenMaps) {
  struct Golden {
    const char* seed;
    const char* max_min;
    uint64_t hash;
  };
  const Golden goldens[] = {
      {"0", "Max: 243   Min: -219      \n", 0x70075c3629f992d0ull},
      {"1", "Max: 175   Min: -91      \n", 0xf9db09f6c7e8a5c2ull},
      {"65535", "Max: 312   Min: -106      \n", 0x9ae6de7d19e10932ull},
  };
  for (const Golden& golden : goldens) {
    RunOutcome result = run({"--seed", golden.seed});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.rfind("Composing riffs\nMaking 8000 fractures\n", 0), 0u);
    const std::string end = std::string("      \r") + golden.max_min + "Rescaling\n";
    ASSERT_GE(result.out.size(), end.size());
    EXPECT_EQ(result.out.substr(result.out.size() - end.size()), end);
    std::string map = map_file();
    ASSERT_EQ(map.size(), kMapBytes);
    EXPECT_EQ(fnv1a64(map), golden.hash) << "seed " << golden.seed << std::hex << " hash 0x" << fnv1a64(map);
  }
}

TEST_F(MapgenProgramTest, ClockSeededRunCanBeMadeAgainFromTheReportedSeed) {
  RunOutcome result = run({"-v", "-q"});
  ASSERT_EQ(result.status, 0) << result.err;
  unsigned seed = 0;
  ASSERT_EQ(sscanf(result.err.c_str(), "mapgen: seed %u\n", &seed), 1) << result.err;
  EXPECT_EQ(result.err, "mapgen: seed " + std::to_string(seed) + "\n");
  std::string first = map_file();
  ASSERT_EQ(first.size(), kMapBytes);

  RunOutcome again = run({"--seed", std::to_string(seed), "--quiet", "-o", "again.dat"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, result.out);
  EXPECT_EQ(map_file("again.dat"), first);
}

TEST_F(MapgenProgramTest, NoArgumentsShowsProgressAndWritesTheMap) {
  RunOutcome result = run({});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out.rfind("Composing riffs\nMaking 8000 fractures\n   Strike: 8000      \r", 0), 0u);
  EXPECT_NE(result.out.find("   Strike: 10      \rMax: "), std::string::npos);
  EXPECT_EQ(map_file().size(), kMapBytes);
}

TEST_F(MapgenProgramTest, ReplacesAnOldFileWhole) {
  ASSERT_TRUE(write_whole(folder_.root() / "TALU.DAT", std::string(40000, 'x')));
  ASSERT_EQ(run({"--seed", "3", "-q"}).status, 0);
  EXPECT_EQ(map_file().size(), kMapBytes);
  EXPECT_EQ(folder_names(), std::set<std::string>{"TALU.DAT"});
}

TEST_F(MapgenProgramTest, HelpAndVersionGoToStandardOutputAndWriteNothing) {
  RunOutcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: mapgen", 0), 0u);
  EXPECT_EQ(help.err, "");
  RunOutcome version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "mapgen (planet tools) " PLANET_VERSION "\n");
  EXPECT_TRUE(folder_names().empty());
}

TEST_F(MapgenProgramTest, BadCommandLinesGetTheComplaintAndTheHintAndStatusTwo) {
  const std::vector<std::string> cases[] = {{"--seed", "70000"}, {"--seed", "abc"}, {"--seed"},
                                            {"--bogus"},         {"-o"},            {"extra"}};
  for (const std::vector<std::string>& words : cases) {
    const std::string args = spell_command(words);
    RunOutcome result = run(words);
    EXPECT_EQ(result.status, 2) << args;
    EXPECT_EQ(result.out, "") << args;
    EXPECT_EQ(result.err.rfind("mapgen: ", 0), 0u) << args;
    EXPECT_NE(result.err.find("\nTry 'mapgen --help' for more information.\n"), std::string::npos) << args;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << args;
    EXPECT_TRUE(folder_names().empty()) << args;
  }
}

class MapgenWriteFailureTest : public MapgenProgramTest {
 protected:
  // The run must fail with the error line, the system's reason, status 1,
  // and leave the folder as it found it.
  void expect_refused(const RunOutcome& result, const std::string& name, int error_code) {
    EXPECT_EQ(result.status, 1) << result.err;
    std::string line = "ERROR: Cannot create file " + name + "\n";
    ASSERT_GE(result.out.size(), line.size());
    EXPECT_EQ(result.out.substr(result.out.size() - line.size()), line);
    EXPECT_EQ(result.out.rfind("Composing riffs\n", 0), 0u);
    EXPECT_NE(result.err.find(strerror(error_code)), std::string::npos) << result.err;
  }

  const std::string old_map_ = std::string(1000, 'o') + "old map";
};

TEST_F(MapgenWriteFailureTest, FullDiskKeepsTheOldFile) {
  ASSERT_TRUE(write_whole(folder_.root() / "TALU.DAT", old_map_));
  // A limit far less than a map; with the signal ignored the write stops
  // half way and fails with EFBIG.
  RunRequest request{MAPGEN_BINARY, {"--seed", "1", "-q"}, ""};
  request.file_limit = kFullDiskBytes;
  RunOutcome result = run_with(request);
  expect_refused(result, "TALU.DAT", EFBIG);
  EXPECT_EQ(map_file(), old_map_);
  EXPECT_EQ(folder_names(), std::set<std::string>{"TALU.DAT"});
}

TEST_F(MapgenWriteFailureTest, ReadOnlyTargetKeepsTheOldFile) {
  ASSERT_TRUE(write_whole(folder_.root() / "TALU.DAT", old_map_));
  ASSERT_EQ(chmod((folder_.root() / "TALU.DAT").c_str(), 0444), 0);
  // The folder itself stays writable: only the file's own bits may stop it.
  ASSERT_EQ(chmod(folder_.root().c_str(), 0777), 0);
  RunRequest request{MAPGEN_BINARY, {"--seed", "1", "-q"}, ""};
  if (geteuid() == 0) {
    // Permission bits stop nothing for root: run as an unprivileged user.
    request.as_nobody = true;
    std::string reason;
    RunRequest probe{MAPGEN_BINARY, {"--version"}, ""};
    probe.as_nobody = true;
    if (!can_run_as_nobody(&reason) || run_with(probe).status != 0)
      GTEST_SKIP() << "cannot run mapgen as user 65534 through setpriv, and root ignores read-only files";
  }
  RunOutcome result = run_with(request);
  expect_refused(result, "TALU.DAT", EACCES);
  EXPECT_EQ(map_file(), old_map_);
  EXPECT_EQ(folder_names(), std::set<std::string>{"TALU.DAT"});
}

TEST_F(MapgenWriteFailureTest, MissingFolder) {
  RunOutcome result = run({"--seed", "1", "-q", "-o", "nowhere/TALU.DAT"});
  expect_refused(result, "nowhere/TALU.DAT", ENOENT);
  EXPECT_TRUE(folder_names().empty());
}

TEST_F(MapgenWriteFailureTest, TargetIsAFolder) {
  fs::create_directory(folder_.root() / "TALU.DAT");
  ASSERT_TRUE(write_whole(folder_.root() / "TALU.DAT" / "inside", "kept"));
  RunOutcome result = run({"--seed", "1", "-q"});
  expect_refused(result, "TALU.DAT", EISDIR);
  EXPECT_TRUE(fs::is_directory(folder_.root() / "TALU.DAT"));
  EXPECT_EQ(read_whole(folder_.root() / "TALU.DAT" / "inside"), "kept");
  EXPECT_EQ(folder_names(), std::set<std::string>{"TALU.DAT"});
}

}  // namespace
