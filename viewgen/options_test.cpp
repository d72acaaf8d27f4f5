#include "viewgen/options.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Parsed {
  ViewgenStatus status;
  ViewgenOptions options;
  std::string error;
};

Parsed parse(std::vector<std::string> words) {
  words.insert(words.begin(), "viewgen");
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  Parsed parsed;
  parsed.status = parse_viewgen_options(static_cast<int>(words.size()), argv.data(), &parsed.options, &parsed.error);
  return parsed;
}

TEST(ViewgenOptionsTest, DefaultsAskForEverything) {
  Parsed parsed = parse({});
  ASSERT_EQ(parsed.status, ViewgenStatus::kRun);
  EXPECT_EQ(parsed.options.output, "GUSH.DAT");
  EXPECT_FALSE(parsed.options.quiet);
  EXPECT_FALSE(parsed.options.presets.radius.given);
  EXPECT_FALSE(parsed.options.presets.phi.given);
  EXPECT_FALSE(parsed.options.presets.theta.given);
}

TEST(ViewgenOptionsTest, ValuesFileAndQuiet) {
  Parsed parsed = parse({"--radius", "100", "--phi=-100000", "--theta", "725", "-o", "out/G.DAT", "-q"});
  ASSERT_EQ(parsed.status, ViewgenStatus::kRun) << parsed.error;
  const ViewPresets& presets = parsed.options.presets;
  ASSERT_TRUE(presets.radius.given && presets.phi.given && presets.theta.given);
  ViewParameters view = settle_view_parameters(presets.radius.value, presets.phi.value, presets.theta.value);
  EXPECT_EQ(view.radius, 32);
  EXPECT_EQ(view.phi, -280);
  EXPECT_EQ(view.theta, 5);
  EXPECT_EQ(parsed.options.output, "out/G.DAT");
  EXPECT_TRUE(parsed.options.quiet);

  parsed = parse({"--output=x.dat", "--quiet", "--phi", "-30"});
  ASSERT_EQ(parsed.status, ViewgenStatus::kRun) << parsed.error;
  EXPECT_EQ(parsed.options.output, "x.dat");
  EXPECT_EQ(parsed.options.presets.phi.value, -30);
  EXPECT_FALSE(parsed.options.presets.radius.given);
}

TEST(ViewgenOptionsTest, HelpAndVersion) {
  EXPECT_EQ(parse({"--help"}).status, ViewgenStatus::kHelp);
  EXPECT_EQ(parse({"-q", "--version"}).status, ViewgenStatus::kVersion);
}

struct BadLine {
  std::vector<std::string> words;
  const char* error;
};

TEST(ViewgenOptionsTest, BadCommandLines) {
  const BadLine kBad[] = {
      {{"--radius"}, "option '--radius' needs a whole number"},
      {{"--r", "x"}, "bad radius 'x': it must be a whole number"},
      {{"-o", "-"}, "the output cannot be '-': standard output carries the console lines"},
      {{"--radius", "3.5"}, "bad radius '3.5': it must be a whole number"},
      {{"--phi", "abc"}, "bad phi 'abc': it must be a whole number"},
      {{"--theta="}, "bad theta '': it must be a whole number"},
      {{"--theta", "--"}, "bad theta '--': it must be a whole number"},
      {{"-o"}, "option '-o' needs a file name"},
      {{"--output", ""}, "the output file name is empty"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--radiusx", "4"}, "unknown option '--radiusx'"},
      {{"32"}, "unexpected argument '32'"},
  };
  for (const BadLine& bad : kBad) {
    Parsed parsed = parse(bad.words);
    EXPECT_EQ(parsed.status, ViewgenStatus::kError) << bad.words[0];
    EXPECT_EQ(parsed.error, bad.error) << bad.words[0];
  }
}

}  // namespace
