#include "common/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(ParseInteger, WholeNumbersWithinRange) {
  struct Case {
    const char* text;
    bool ok;
    long long value;
  };
  const Case cases[] = {
      {"0", true, 0},        {"65535", true, 65535}, {"+7", true, 7},   {"-3", false, 0},
      {"65536", false, 0},   {"", false, 0},         {"-", false, 0},   {"12x", false, 0},
      {" 12", false, 0},     {"12 ", false, 0},      {"0x10", false, 0}, {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    long long value = -42;
    EXPECT_EQ(parse_integer(c.text, 0, 65535, &value), c.ok) << "'" << c.text << "'";
    EXPECT_EQ(value, c.ok ? c.value : -42) << "'" << c.text << "' changed the value on failure";
  }
  long long value = 0;
  EXPECT_TRUE(parse_integer("-5", -10, 10, &value));
  EXPECT_EQ(value, -5);
}

namespace {

enum TestId { kName, kCount, kQuiet, kVerbose, kNamely, kHelp, kVersion };

const std::vector<OptionSpec> kTestSpecs = {
    {"name", 'n', kName, "a name"},   {"count", 0, kCount, "a number"}, {"quiet", 'q', kQuiet, nullptr},
    {"verbose", 'v', kVerbose, nullptr}, {"namely", 0, kNamely, nullptr}, {"help", 'h', kHelp, nullptr},
    {"version", 0, kVersion, nullptr},
};

// What a walk met, as one line: "name=a quiet words=x,y".
struct Walked {
  std::string taken;
};

bool take_test(void* context, int id, const char* value, std::string* error) {
  static const char* const kNames[] = {"name", "count", "quiet", "verbose", "namely"};
  auto* walked = static_cast<Walked*>(context);
  if (id == kCount && strcmp(value, "bad") == 0) {
    *error = "bad count";
    return false;
  }
  walked->taken += std::string(walked->taken.empty() ? "" : " ") + kNames[id];
  if (value)
    walked->taken += std::string("=") + value;
  return true;
}

struct WalkCase {
  std::vector<std::string> words;
  WalkResult result;
  std::string taken;  // the options met and then the other words, or the fault
};

std::string walk(std::vector<std::string> words, WalkResult* result, std::string* unknown = nullptr) {
  std::vector<char*> argv = {const_cast<char*>("prog")};
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  Walked walked;
  std::vector<const char*> others;
  std::string error;
  *result = walk_options(static_cast<int>(argv.size()) - 1, argv.data(), kTestSpecs, kHelp, kVersion, take_test,
                         &walked, &others, &error, unknown);
  if (*result == WalkResult::kError)
    return error;
  for (const char* word : others)
    walked.taken += std::string(" [") + word + "]";
  return walked.taken;
}

}  // namespace

TEST(WalkOptions, EveryGnuSpelling) {
  const WalkCase cases[] = {
      {{}, WalkResult::kRun, ""},
      {{"-qv"}, WalkResult::kRun, "quiet verbose"},
      {{"-qnA"}, WalkResult::kRun, "quiet name=A"},
      {{"-qn", "A"}, WalkResult::kRun, "quiet name=A"},
      {{"--name=A", "--name", "B"}, WalkResult::kRun, "name=A name=B"},
      {{"--name="}, WalkResult::kRun, "name="},
      {{"--co", "3"}, WalkResult::kRun, "count=3"},
      {{"--verb"}, WalkResult::kRun, "verbose"},
      {{"--name", "-q"}, WalkResult::kRun, "name=-q"},
      {{"x", "-q", "y"}, WalkResult::kRun, "quiet [x] [y]"},
      {{"-q", "--", "-v", "--name"}, WalkResult::kRun, "quiet [-v] [--name]"},
      {{"-"}, WalkResult::kRun, " [-]"},
      {{"--help"}, WalkResult::kHelp, ""},
      {{"--he"}, WalkResult::kHelp, ""},
      {{"-qh"}, WalkResult::kHelp, "quiet"},
      {{"--bogus", "-h"}, WalkResult::kHelp, ""},
      {{"--vers", "--help"}, WalkResult::kVersion, ""},
      {{"--", "--help"}, WalkResult::kRun, " [--help]"},
  };
  for (const WalkCase& c : cases) {
    WalkResult result;
    std::string taken = walk(c.words, &result);
    EXPECT_EQ(result, c.result) << testing::PrintToString(c.words);
    EXPECT_EQ(taken, c.taken) << testing::PrintToString(c.words);
  }
}

TEST(WalkOptions, FaultsSayWhatIsWrong) {
  const WalkCase cases[] = {
      {{"--bogus"}, WalkResult::kError, "unknown option '--bogus'"},
      {{"--bogus=1"}, WalkResult::kError, "unknown option '--bogus'"},
      {{"-x"}, WalkResult::kError, "unknown option '-x'"},
      {{"-qx"}, WalkResult::kError, "unknown option '-x'"},
      {{"--n", "A"}, WalkResult::kError, "option '--n' is ambiguous: --name, --namely"},
      {{"--ver"}, WalkResult::kError, "option '--ver' is ambiguous: --verbose, --version"},
      {{"-n"}, WalkResult::kError, "option '-n' needs a name"},
      {{"-qn"}, WalkResult::kError, "option '-n' needs a name"},
      {{"--name"}, WalkResult::kError, "option '--name' needs a name"},
      {{"--count"}, WalkResult::kError, "option '--count' needs a number"},
      {{"--quiet=1"}, WalkResult::kError, "option '--quiet' takes no value"},
      {{"--namely=1"}, WalkResult::kError, "option '--namely' takes no value"},
      {{"--count", "bad"}, WalkResult::kError, "bad count"},
      {{"--count=bad", "--bogus"}, WalkResult::kError, "bad count"},
      {{"--x\ny"}, WalkResult::kError, "unknown option '--x\\x0Ay'"},
  };
  for (const WalkCase& c : cases) {
    WalkResult result;
    std::string taken = walk(c.words, &result);
    EXPECT_EQ(result, c.result) << testing::PrintToString(c.words);
    EXPECT_EQ(taken, c.taken) << testing::PrintToString(c.words);
  }
}

TEST(WalkOptions, NamesTheUnknownOption) {
  WalkResult result;
  std::string unknown;
  walk({"--turn=3"}, &result, &unknown);
  EXPECT_EQ(unknown, "--turn");
  unknown.clear();
  walk({"-qo", "x"}, &result, &unknown);
  EXPECT_EQ(unknown, "-o");
  unknown.clear();
  walk({"--n"}, &result, &unknown);
  EXPECT_EQ(unknown, "") << "an ambiguous option is known";
}

// getopt_long keeps its place between calls; every walk must start afresh,
// also after one that stopped inside a bundle.
TEST(WalkOptions, StartsAfreshEveryTime) {
  WalkResult result;
  EXPECT_EQ(walk({"-qxv", "-n"}, &result), "unknown option '-x'");
  EXPECT_EQ(walk({"-vq"}, &result), "verbose quiet");
  EXPECT_EQ(walk({"a", "-q", "b"}, &result), "quiet [a] [b]");
  EXPECT_EQ(walk({"-q", "c"}, &result), "quiet [c]");
}

TEST(QuoteWord, PrintableAsItStandsOthersEscapedLongCut) {
  struct Case {
    std::string word;
    std::string quoted;
  } cases[] = {
      {"--seed", "'--seed'"},
      {"", "''"},
      {"--x\ny", "'--x\\x0Ay'"},
      {"\x1b[2J", "'\\x1B[2J'"},
      {"caf\xc3\xa9", "'caf\\xC3\\xA9'"},
      {std::string(40, 'a'), "'" + std::string(32, 'a') + "...'"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(quote_word(c.word), c.quoted) << c.word;
}

