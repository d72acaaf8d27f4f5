#include "mapgen/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/argv.h"

namespace {

ParseResult parse(const std::vector<std::string>& words, MapgenOptions* options, std::string* error) {
  CommandLine line("mapgen", words);
  return parse_mapgen_options(line.argc(), line.argv(), options, error);
}

}  // namespace

TEST(MapgenOptions, NoArgumentsIsTheClockSeededRunIntoTheMapFile) {
  MapgenOptions options;
  std::string error;
  ASSERT_EQ(parse({}, &options, &error), ParseResult::kRun);
  EXPECT_FALSE(options.seed_given);
  EXPECT_EQ(options.output, "TALU.DAT");
  EXPECT_FALSE(options.quiet);
  EXPECT_FALSE(options.verbose);
}

TEST(MapgenOptions, EverySpelling) {
  MapgenOptions options;
  std::string error;
  ASSERT_EQ(parse({"--seed", "65535", "-o", "a.dat", "-q", "-v"}, &options, &error), ParseResult::kRun);
  EXPECT_TRUE(options.seed_given);
  EXPECT_EQ(options.seed, 65535);
  EXPECT_EQ(options.output, "a.dat");
  EXPECT_TRUE(options.quiet);
  EXPECT_TRUE(options.verbose);

  ASSERT_EQ(parse({"--seed=0", "--output=b.dat", "--quiet", "--verbose"}, &options, &error),
            ParseResult::kRun);
  EXPECT_TRUE(options.seed_given);
  EXPECT_EQ(options.seed, 0);
  EXPECT_EQ(options.output, "b.dat");
  EXPECT_TRUE(options.quiet && options.verbose);

  ASSERT_EQ(parse({"-oc.dat", "--output", "d.dat"}, &options, &error), ParseResult::kRun);
  EXPECT_EQ(options.output, "d.dat") << "the last one counts";

  ASSERT_EQ(parse({"-qvo", "e.dat", "--se", "5", "--out=f.dat", "--"}, &options, &error), ParseResult::kRun);
  EXPECT_TRUE(options.quiet && options.verbose);
  EXPECT_EQ(options.seed, 5);
  EXPECT_EQ(options.output, "f.dat");
}

TEST(MapgenOptions, HelpAndVersion) {
  MapgenOptions options;
  std::string error;
  EXPECT_EQ(parse({"--help"}, &options, &error), ParseResult::kHelp);
  EXPECT_EQ(parse({"-h"}, &options, &error), ParseResult::kHelp);
  EXPECT_EQ(parse({"-qh"}, &options, &error), ParseResult::kHelp);
  EXPECT_EQ(parse({"--seed", "x", "--help"}, &options, &error), ParseResult::kHelp);
  EXPECT_EQ(parse({"--", "--help"}, &options, &error), ParseResult::kUsageError) << "after --, a word";
  EXPECT_EQ(parse({"-q", "--version"}, &options, &error), ParseResult::kVersion);
}

TEST(MapgenOptions, Errors) {
  struct Case {
    std::vector<std::string> words;
    const char* message;
  };
  const Case cases[] = {
      {{"--seed", "70000"}, "--seed takes a whole number from 0 to 65535, not '70000'"},
      {{"--seed", "-1"}, "--seed takes a whole number from 0 to 65535, not '-1'"},
      {{"--seed", "abc"}, "--seed takes a whole number from 0 to 65535, not 'abc'"},
      {{"--seed=12x"}, "--seed takes a whole number from 0 to 65535, not '12x'"},
      {{"--seed="}, "--seed takes a whole number from 0 to 65535, not ''"},
      {{"--seed"}, "option '--seed' needs a whole number from 0 to 65535"},
      {{"-o"}, "option '-o' needs a file name"},
      {{"-qo"}, "option '-o' needs a file name"},
      {{"--output"}, "option '--output' needs a file name"},
      {{"-o", "-"}, "--output cannot be '-': standard output carries the console lines"},
      {{"--quiet=yes"}, "option '--quiet' takes no value"},
      {{"--ver"}, "option '--ver' is ambiguous: --verbose, --version"},
      {{"-qx"}, "unknown option '-x'"},
      {{"--output="}, "--output takes a file name, not ''"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--seeds", "1"}, "unknown option '--seeds'"},
      {{"map.dat"}, "unexpected argument 'map.dat'"},
  };
  for (const Case& c : cases) {
    MapgenOptions options;
    std::string error;
    EXPECT_EQ(parse(c.words, &options, &error), ParseResult::kUsageError) << c.message;
    EXPECT_EQ(error, c.message);
  }
}
