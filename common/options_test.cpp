#include "common/options.h"

#include <gtest/gtest.h>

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

TEST(MatchValueOption, Spellings) {
  struct Case {
    std::vector<const char*> words;
    OptionMatch match;
    const char* value;
    int last_index;
  };
  const Case cases[] = {
      {{"--out", "a"}, OptionMatch::kYes, "a", 1},
      {{"--out=b"}, OptionMatch::kYes, "b", 0},
      {{"--out="}, OptionMatch::kYes, "", 0},
      {{"-o", "c"}, OptionMatch::kYes, "c", 1},
      {{"-od"}, OptionMatch::kYes, "d", 0},
      {{"--out"}, OptionMatch::kMissingValue, nullptr, 0},
      {{"-o"}, OptionMatch::kMissingValue, nullptr, 0},
      {{"--outer", "x"}, OptionMatch::kNo, nullptr, 0},
      {{"--ou", "x"}, OptionMatch::kNo, nullptr, 0},
      {{"-p", "x"}, OptionMatch::kNo, nullptr, 0},
      {{"out", "x"}, OptionMatch::kNo, nullptr, 0},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    for (const char* word : c.words)
      argv.push_back(const_cast<char*>(word));
    int index = 0;
    const char* value = nullptr;
    OptionMatch match = match_value_option(static_cast<int>(argv.size()), argv.data(), &index, "out", 'o', &value);
    EXPECT_EQ(match, c.match) << c.words[0];
    if (c.value) {
      EXPECT_STREQ(value, c.value) << c.words[0];
    }
    EXPECT_EQ(index, c.last_index) << c.words[0];
  }
}

TEST(MatchValueOption, NoShortSpellingWhenNoneIsGiven) {
  char word[] = "-s";
  char number[] = "5";
  char* argv[] = {word, number};
  int index = 0;
  const char* value = nullptr;
  EXPECT_EQ(match_value_option(2, argv, &index, "seed", 0, &value), OptionMatch::kNo);
}

TEST(MatchFlag, LongAndShort) {
  EXPECT_TRUE(match_flag("--quiet", "quiet", 'q'));
  EXPECT_TRUE(match_flag("-q", "quiet", 'q'));
  EXPECT_FALSE(match_flag("-qq", "quiet", 'q'));
  EXPECT_FALSE(match_flag("--quieter", "quiet", 'q'));
  EXPECT_FALSE(match_flag("-q", "quiet", 0));
  EXPECT_FALSE(match_flag("quiet", "quiet", 'q'));
}

TEST(UsageErrorLine, OneLineWithTheHint) {
  EXPECT_EQ(usage_error_line("mapgen", "bad seed"), "mapgen: bad seed (try 'mapgen --help')\n");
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

TEST(MatchOutputOption, NamesAndComplaints) {
  struct Case {
    std::vector<std::string> words;
    OptionMatch match;
    std::string output;
    std::string error;
  } cases[] = {
      {{"-o", "a.dat"}, OptionMatch::kYes, "a.dat", ""},
      {{"--output=b.dat"}, OptionMatch::kYes, "b.dat", ""},
      {{"-oc.dat"}, OptionMatch::kYes, "c.dat", ""},
      {{"--output"}, OptionMatch::kMissingValue, "", "--output needs a file name"},
      {{"-o", ""}, OptionMatch::kMissingValue, "", "the output file name is empty"},
      {{"--quiet"}, OptionMatch::kNo, "", ""},
  };
  for (Case& c : cases) {
    std::vector<char*> argv;
    for (std::string& word : c.words)
      argv.push_back(word.data());
    int index = 0;
    std::string output, error;
    EXPECT_EQ(match_output_option(static_cast<int>(argv.size()), argv.data(), &index, &output, &error),
              c.match)
        << c.words[0];
    EXPECT_EQ(output, c.output) << c.words[0];
    EXPECT_EQ(error, c.error) << c.words[0];
  }
}

TEST(UnknownWordError, OptionOrArgument) {
  EXPECT_EQ(unknown_word_error("--frob"), "unknown option '--frob'");
  EXPECT_EQ(unknown_word_error("extra"), "unexpected argument 'extra'");
}
