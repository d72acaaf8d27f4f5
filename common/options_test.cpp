#include "common/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing/argv.h"

TEST(ParseInteger, WholeNumbersWithinRange) {
  struct Case {
    const char* text;
    bool ok;
    long long value;
  };
  const Case cases[] = {
      {"0", true, 0},      {"65535", true, 65535}, {"+7", true, 7},    {"-3", false, 0},
      {"65536", false, 0}, {"", false, 0},         {"-", false, 0},    {"12x", false, 0},
      {" 12", false, 0},   {"12 ", false, 0},      {"0x10", false, 0}, {"99999999999999999999", false, 0},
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

struct TestOptions {
  std::string name;
  int count = 0;
  bool count_given = false;
  bool quiet = false;
  bool verbose = false;
  bool namely = false;
  int colour = -1;
  std::string words;
  std::string pair;
  std::string output;
};

using Row = OptionRow<TestOptions>;

const std::vector<Row> kTable = {
    {.entry = {.long_name = "name", .short_name = 'n', .kind = OptionKind::kFileName, .value_name = "NAME"},
     .text = &TestOptions::name},
    {.entry = {.long_name = "count",
               .kind = OptionKind::kNumber,
               .value_name = "N",
               .min = -10,
               .max = 100,
               .step = 5},
     .number = &TestOptions::count,
     .given = &TestOptions::count_given},
    {.entry = {.long_name = "quiet", .short_name = 'q'}, .flag = &TestOptions::quiet},
    {.entry = {.long_name = "verbose", .short_name = 'v'}, .flag = &TestOptions::verbose},
    {.entry = {.long_name = "namely"}, .flag = &TestOptions::namely},
    {.entry = {.long_name = "colour", .kind = OptionKind::kChoice, .choices = "red green blue"},
     .number = &TestOptions::colour},
    {.entry = {.long_name = "words", .kind = OptionKind::kWords, .choices = "up down"},
     .text = &TestOptions::words},
    {.entry = {.long_name = "pair",
               .kind = OptionKind::kText,
               .text_reader =
                   [](const char* text) { return strcmp(text, "a:1") == 0 || strcmp(text, "b:2") == 0; },
               .wanted = "a:1 or b:2"},
     .text = &TestOptions::pair},
    {.entry = {.long_name = "output",
               .short_name = 'o',
               .kind = OptionKind::kFileName,
               .dash_refused = "standard output carries the lines"},
     .text = &TestOptions::output},
    {.entry = {.long_name = "help", .short_name = 'h', .kind = OptionKind::kHelp}},
    {.entry = {.long_name = "version", .kind = OptionKind::kVersion}},
};

struct WalkCase {
  std::vector<std::string> words;
  ParseResult result;
  std::string taken;  // the options set and then the other words, or the fault
};

// What a walk set, as one line: "name=A quiet [x]".
std::string walk(const std::vector<std::string>& words, ParseResult* result, std::string* unknown = nullptr) {
  CommandLine line("prog", words);
  TestOptions options;
  std::vector<const char*> others;
  std::string error;
  *result = parse_table(line.argc(), line.argv(), kTable, &options, &others, &error, unknown);
  if (*result == ParseResult::kUsageError)
    return error;
  std::vector<std::string> taken;
  if (!options.name.empty())
    taken.push_back("name=" + options.name);
  if (options.count_given)
    taken.push_back("count=" + std::to_string(options.count));
  if (options.quiet)
    taken.push_back("quiet");
  if (options.verbose)
    taken.push_back("verbose");
  if (options.colour >= 0)
    taken.push_back("colour=" + std::to_string(options.colour));
  if (!options.words.empty())
    taken.push_back("words=" + options.words);
  if (!options.pair.empty())
    taken.push_back("pair=" + options.pair);
  for (const char* word : others)
    taken.push_back(std::string("[") + word + "]");
  std::string joined;
  for (const std::string& part : taken)
    joined += (joined.empty() ? "" : " ") + part;
  return joined;
}

void expect_walks(const std::vector<WalkCase>& cases) {
  for (const WalkCase& c : cases) {
    ParseResult result;
    std::string taken = walk(c.words, &result);
    EXPECT_EQ(result, c.result) << testing::PrintToString(c.words);
    EXPECT_EQ(taken, c.taken) << testing::PrintToString(c.words);
  }
}

}  // namespace

TEST(WalkOptions, EveryGnuSpelling) {
  expect_walks({
      {{}, ParseResult::kRun, ""},
      {{"-qv"}, ParseResult::kRun, "quiet verbose"},
      {{"-qnA"}, ParseResult::kRun, "name=A quiet"},
      {{"-qn", "A"}, ParseResult::kRun, "name=A quiet"},
      {{"--name=A", "--name", "B"}, ParseResult::kRun, "name=B"},
      {{"--cou", "35"}, ParseResult::kRun, "count=35"},
      {{"--count=-10"}, ParseResult::kRun, "count=-10"},
      {{"--verb"}, ParseResult::kRun, "verbose"},
      {{"--name", "-q"}, ParseResult::kRun, "name=-q"},
      {{"x", "-q", "y"}, ParseResult::kRun, "quiet [x] [y]"},
      {{"-q", "--", "-v", "--name"}, ParseResult::kRun, "quiet [-v] [--name]"},
      {{"-"}, ParseResult::kRun, "[-]"},
      {{"--colour", "blue"}, ParseResult::kRun, "colour=2"},
      {{"--words", " up\tdown up "}, ParseResult::kRun, "words= up\tdown up "},
      {{"--pair=b:2", "x"}, ParseResult::kRun, "pair=b:2 [x]"},
      {{"--help"}, ParseResult::kHelp, ""},
      {{"--he"}, ParseResult::kHelp, ""},
      {{"-qh"}, ParseResult::kHelp, "quiet"},
      {{"--bogus", "-h"}, ParseResult::kHelp, ""},
      {{"--count", "7", "--help"}, ParseResult::kHelp, ""},
      {{"--vers", "--help"}, ParseResult::kVersion, ""},
      {{"--", "--help"}, ParseResult::kRun, "[--help]"},
  });
}

TEST(WalkOptions, FaultsSayWhatIsWrong) {
  expect_walks({
      {{"--bogus"}, ParseResult::kUsageError, "unknown option '--bogus'"},
      {{"--bogus=1"}, ParseResult::kUsageError, "unknown option '--bogus'"},
      {{"-x"}, ParseResult::kUsageError, "unknown option '-x'"},
      {{"-qx"}, ParseResult::kUsageError, "unknown option '-x'"},
      {{"--n", "A"}, ParseResult::kUsageError, "option '--n' is ambiguous: --name, --namely"},
      {{"--ver"}, ParseResult::kUsageError, "option '--ver' is ambiguous: --verbose, --version"},
      {{"-n"}, ParseResult::kUsageError, "option '-n' needs a file name"},
      {{"-qn"}, ParseResult::kUsageError, "option '-n' needs a file name"},
      {{"--name"}, ParseResult::kUsageError, "option '--name' needs a file name"},
      {{"--count"},
       ParseResult::kUsageError,
       "option '--count' needs a whole number from -10 to 100 in steps of 5"},
      {{"--quiet=1"}, ParseResult::kUsageError, "option '--quiet' takes no value"},
      {{"--namely=1"}, ParseResult::kUsageError, "option '--namely' takes no value"},
      {{"--count", "7"},
       ParseResult::kUsageError,
       "--count takes a whole number from -10 to 100 in steps of 5, not '7'"},
      {{"--count", "105"},
       ParseResult::kUsageError,
       "--count takes a whole number from -10 to 100 in steps of 5, not '105'"},
      {{"--count=x", "--bogus"},
       ParseResult::kUsageError,
       "--count takes a whole number from -10 to 100 in steps of 5, not 'x'"},
      {{"-n", ""}, ParseResult::kUsageError, "--name takes a file name, not ''"},
      {{"-o", "-"}, ParseResult::kUsageError, "--output cannot be '-': standard output carries the lines"},
      {{"--colour", "pink"}, ParseResult::kUsageError, "--colour takes one of red green blue, not 'pink'"},
      {{"--words", "up left"}, ParseResult::kUsageError, "--words takes words from up down, not 'left'"},
      {{"--pair", "a:2"}, ParseResult::kUsageError, "--pair takes a:1 or b:2, not 'a:2'"},
      {{"--pair", ""}, ParseResult::kUsageError, "--pair takes a:1 or b:2, not ''"},
      {{"--x\ny"}, ParseResult::kUsageError, "unknown option '--x\\x0Ay'"},
  });
}

TEST(WalkOptions, NamesTheUnknownOption) {
  ParseResult result;
  std::string unknown;
  walk({"--turn=3"}, &result, &unknown);
  EXPECT_EQ(unknown, "--turn");
  unknown.clear();
  walk({"-qo", "x", "-y"}, &result, &unknown);
  EXPECT_EQ(unknown, "-y");
  unknown.clear();
  walk({"--n"}, &result, &unknown);
  EXPECT_EQ(unknown, "") << "an ambiguous option is known";
}

// getopt_long keeps its place between calls; every walk must start afresh,
// also after one that stopped inside a bundle.
TEST(WalkOptions, StartsAfreshEveryTime) {
  ParseResult result;
  EXPECT_EQ(walk({"-qxv", "-n"}, &result), "unknown option '-x'");
  EXPECT_EQ(walk({"-vq"}, &result), "quiet verbose");
  EXPECT_EQ(walk({"a", "-q", "b"}, &result), "quiet [a] [b]");
  EXPECT_EQ(walk({"-q", "c"}, &result), "quiet [c]");
}

TEST(HelpText, OptionsInAColumnWrappedTo80) {
  CommandSpec command{.program = "prog",
                      .usage = "prog [OPTION]...",
                      .summary = "Does things.\n",
                      .options = {{.long_name = "output",
                                   .short_name = 'o',
                                   .kind = OptionKind::kFileName,
                                   .value_name = "FILE",
                                   .help = "write to FILE, a sentence long enough to need a second line when "
                                           "it is set beside the names"},
                                  {.long_name = "a-rather-long-option-name",
                                   .value_name = "VALUE",
                                   .help = "below"},
                                  {.long_name = "help",
                                   .short_name = 'h',
                                   .kind = OptionKind::kHelp,
                                   .help = "help"}},
                      .details = "After.\n"};
  EXPECT_EQ(help_text(command),
            "Usage: prog [OPTION]...\n"
            "Does things.\n"
            "\n"
            "  -o, --output FILE  write to FILE, a sentence long enough to need a second line\n"
            "                     when it is set beside the names\n"
            "      --a-rather-long-option-name VALUE\n"
            "                     below\n"
            "  -h, --help         help\n"
            "\n"
            "After.\n");
}

TEST(EditDistance, CountsInsertionsDeletionsReplacementsAndSwaps) {
  struct Case {
    const char* a;
    const char* b;
    size_t distance;
  };
  const Case cases[] = {{"", "", 0},         {"map", "map", 0},       {"", "map", 3},
                        {"map", "", 3},      {"mpa", "map", 1},       {"ma", "map", 1},
                        {"mapp", "map", 1},  {"mop", "map", 1},       {"Map", "map", 1},
                        {"dsic", "disc", 1}, {"imprto", "import", 2}, {"kitten", "sitting", 3},
                        {"ca", "abc", 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(edit_distance(c.a, c.b), c.distance) << c.a << " " << c.b;
    EXPECT_EQ(edit_distance(c.b, c.a), c.distance) << c.b << " " << c.a;
  }
}

TEST(UsageErrorText, PointsAtTheCommandsHelpWhenGiven) {
  EXPECT_EQ(usage_error_text("mapgen", "bad"), "mapgen: bad\nTry 'mapgen --help' for more information.\n");
  EXPECT_EQ(usage_error_text("planetview", "bad", "planetview map"),
            "planetview: bad\nTry 'planetview map --help' for more information.\n");
}

TEST(SlashQuestion, StandsForHelpBeforeTheEnd) {
  CommandLine line("prog", {"/?", "x", "--", "/?"});
  take_slash_question_as_help(line.argc(), line.argv());
  EXPECT_STREQ(line.argv()[1], "--help");
  EXPECT_STREQ(line.argv()[2], "x");
  EXPECT_STREQ(line.argv()[4], "/?");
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

TEST(QuoteName, OrdinaryAsItStandsOthersInShellQuoting) {
  struct Case {
    std::string name;
    std::string shown;
  } cases[] = {
      {"TALU.DAT", "TALU.DAT"},
      {"", ""},
      {"my file's 'name'\\", "my file's 'name'\\"},
      {"caf\xc3\xa9/\xe2\x82\xac\xf0\x9f\x8c\x8d", "caf\xc3\xa9/\xe2\x82\xac\xf0\x9f\x8c\x8d"},
      {"a\nb", "$'a\\nb'"},
      {"\x1b[2J", "$'\\e[2J'"},
      {"tab\there\r", "$'tab\\there\\r'"},
      {"it's\\\x7f", "$'it\\'s\\\\\\x7F'"},
      {"\x01"
       "caf\xc3\xa9",
       "$'\\x01caf\xc3\xa9'"},
      // Bytes that are no UTF-8: a lone continuation, a cut sequence, an
      // overlong form, a surrogate, past U+10FFFF; and a C1 control (CSI).
      {"\x80", "$'\\x80'"},
      {"a\xc3", "$'a\\xC3'"},
      {"\xc0\xaf", "$'\\xC0\\xAF'"},
      {"\xed\xa0\x80", "$'\\xED\\xA0\\x80'"},
      {"\xf4\x90\x80\x80", "$'\\xF4\\x90\\x80\\x80'"},
      {"\xc2\x9b"
       "2J",
       "$'\\xC2\\x9B2J'"},
      // Overlong three- and four-byte forms of '/'.
      {"\xe0\x80\xaf", "$'\\xE0\\x80\\xAF'"},
      {"\xf0\x80\x80\xaf", "$'\\xF0\\x80\\x80\\xAF'"},
      // Marks, embeddings, overrides and isolates that turn text around,
      // beside their neighbours, which print as they stand.
      {"evil\xe2\x80\xaetxt.DAT", "$'evil\\xE2\\x80\\xAEtxt.DAT'"},
      {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad",
       "$'\\xE2\\x80\\xAA\\xE2\\x80\\xAB\\xE2\\x80\\xAC\\xE2\\x80\\xAD'"},
      {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9",
       "$'\\xE2\\x81\\xA6\\xE2\\x81\\xA7\\xE2\\x81\\xA8\\xE2\\x81\\xA9'"},
      {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "$'\\xE2\\x80\\x8E\\xE2\\x80\\x8F\\xD8\\x9C'"},
      {"\xe2\x80\x8d\xe2\x80\x90\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xd8\x9b\xd8\x9d",
       "\xe2\x80\x8d\xe2\x80\x90\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xd8\x9b\xd8\x9d"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(quote_name(c.name), c.shown) << c.name;
}
