#include "mapgen/options.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

ParseStatus parse(std::initializer_list<const char*> words, MapgenOptions* options, std::string* error) {
  std::vector<char*> argv = {const_cast<char*>("mapgen")};
  for (const char* word : words)
    argv.push_back(const_cast<char*>(word));
  argv.push_back(nullptr);
  return parse_mapgen_options(static_cast<int>(argv.size()) - 1, argv.data(), options, error);
}

}  // namespace

TEST(MapgenOptions, NoArgumentsIsTheClockSeededRunIntoTheMapFile) {
  MapgenOptions options;
  std::string error;
  ASSERT_EQ(parse({}, &options, &error), ParseStatus::kRun);
  EXPECT_FALSE(options.seed_given);
  EXPECT_EQ(options.output, "TALU.DAT");
  EXPECT_FALSE(options.quiet);
  EXPECT_FALSE(options.verbose);
}

TEST(MapgenOptions, EverySpelling) {
  MapgenOptions options;
  std::string error;
  ASSERT_EQ(parse({"--seed", "65535", "-o", "a.dat", "-q", "-v"}, &options, &error), ParseStatus::kRun);
  EXPECT_TRUE(options.seed_given);
  EXPECT_EQ(options.seed, 65535);
  EXPECT_EQ(options.output, "a.dat");
  EXPECT_TRUE(options.quiet);
  EXPECT_TRUE(options.verbose);

  ASSERT_EQ(parse({"--seed=0", "--output=b.dat", "--quiet", "--verbose"}, &options, &error), ParseStatus::kRun);
  EXPECT_TRUE(options.seed_given);
  EXPECT_EQ(options.seed, 0);
  EXPECT_EQ(options.output, "b.dat");
  EXPECT_TRUE(options.quiet && options.verbose);

  ASSERT_EQ(parse({"-oc.dat", "--output", "d.dat"}, &options, &error), ParseStatus::kRun);
  EXPECT_EQ(options.output, "d.dat") << "the last one counts";

  ASSERT_EQ(parse({"-qvo", "e.dat", "--se", "5", "--out=f.dat", "--"}, &options, &error), ParseStatus::kRun);
  EXPECT_TRUE(options.quiet && options.verbose);
  EXPECT_EQ(options.seed, 5);
  EXPECT_EQ(options.output, "f.dat");
}

TEST(MapgenOptions, HelpAndVersion) {
  MapgenOptions options;
  std::string error;
  EXPECT_EQ(parse({"--help"}, &options, &error), ParseStatus::kHelp);
  EXPECT_EQ(parse({"-h"}, &options, &error), ParseStatus::kHelp);
  EXPECT_EQ(parse({"-qh"}, &options, &error), ParseStatus::kHelp);
  EXPECT_EQ(parse({"--seed", "x", "--help"}, &options, &error), ParseStatus::kHelp);
  EXPECT_EQ(parse({"--", "--help"}, &options, &error), ParseStatus::kError) << "after --, a word";
  EXPECT_EQ(parse({"-q", "--version"}, &options, &error), ParseStatus::kVersion);
}

TEST(MapgenOptions, Errors) {
  struct Case {
    std::initializer_list<const char*> words;
    const char* message;
  };
  const Case cases[] = {
      {{"--seed", "70000"}, "bad seed '70000': it must be a number 0..65535"},
      {{"--seed", "-1"}, "bad seed '-1': it must be a number 0..65535"},
      {{"--seed", "abc"}, "bad seed 'abc': it must be a number 0..65535"},
      {{"--seed=12x"}, "bad seed '12x': it must be a number 0..65535"},
      {{"--seed="}, "bad seed '': it must be a number 0..65535"},
      {{"--seed"}, "option '--seed' needs a number 0..65535"},
      {{"-o"}, "option '-o' needs a file name"},
      {{"-qo"}, "option '-o' needs a file name"},
      {{"--output"}, "option '--output' needs a file name"},
      {{"-o", "-"}, "the output cannot be '-': standard output carries the console lines"},
      {{"--quiet=yes"}, "option '--quiet' takes no value"},
      {{"--ver"}, "option '--ver' is ambiguous: --verbose, --version"},
      {{"-qx"}, "unknown option '-x'"},
      {{"--output="}, "the output file name is empty"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--seeds", "1"}, "unknown option '--seeds'"},
      {{"map.dat"}, "unexpected argument 'map.dat'"},
  };
  for (const Case& c : cases) {
    MapgenOptions options;
    std::string error;
    EXPECT_EQ(parse(c.words, &options, &error), ParseStatus::kError) << c.message;
    EXPECT_EQ(error, c.message);
  }
}
