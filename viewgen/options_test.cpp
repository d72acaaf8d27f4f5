#include "viewgen/options.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/argv.h"

namespace {

struct Parsed {
  ParseResult status;
  ViewgenOptions options;
  std::string error;
};

Parsed parse(const std::vector<std::string>& words) {
  CommandLine line("viewgen", words);
  Parsed parsed;
  parsed.status = parse_viewgen_options(line.argc(), line.argv(), &parsed.options, &parsed.error);
  return parsed;
}

TEST(ViewgenOptionsTest, DefaultsAskForEverything) {
  Parsed parsed = parse({});
  ASSERT_EQ(parsed.status, ParseResult::kRun);
  EXPECT_EQ(parsed.options.output, "GUSH.DAT");
  EXPECT_FALSE(parsed.options.quiet);
  EXPECT_FALSE(parsed.options.presets.radius.given);
  EXPECT_FALSE(parsed.options.presets.phi.given);
  EXPECT_FALSE(parsed.options.presets.theta.given);
}

TEST(ViewgenOptionsTest, ValuesFileAndQuiet) {
  Parsed parsed = parse({"--radius", "100", "--phi=-100000", "--theta", "725", "-o", "out/G.DAT", "-q"});
  ASSERT_EQ(parsed.status, ParseResult::kRun) << parsed.error;
  const ViewPresets& presets = parsed.options.presets;
  ASSERT_TRUE(presets.radius.given && presets.phi.given && presets.theta.given);
  ViewParameters view = settle_view_parameters(presets.radius.value, presets.phi.value, presets.theta.value);
  EXPECT_EQ(view.radius, 32);
  EXPECT_EQ(view.phi, -280);
  EXPECT_EQ(view.theta, 5);
  EXPECT_EQ(parsed.options.output, "out/G.DAT");
  EXPECT_TRUE(parsed.options.quiet);

  parsed = parse({"--output=x.dat", "--quiet", "--phi", "-30"});
  ASSERT_EQ(parsed.status, ParseResult::kRun) << parsed.error;
  EXPECT_EQ(parsed.options.output, "x.dat");
  EXPECT_EQ(parsed.options.presets.phi.value, -30);
  EXPECT_FALSE(parsed.options.presets.radius.given);
}

TEST(ViewgenOptionsTest, HelpAndVersion) {
  EXPECT_EQ(parse({"--help"}).status, ParseResult::kHelp);
  EXPECT_EQ(parse({"-q", "--version"}).status, ParseResult::kVersion);
}

struct BadLine {
  std::vector<std::string> words;
  const char* error;
};

TEST(ViewgenOptionsTest, BadCommandLines) {
  const BadLine kBad[] = {
      {{"--radius"}, "option '--radius' needs a whole number"},
      {{"--r", "x"}, "--radius takes a whole number, not 'x'"},
      {{"-o", "-"}, "--output cannot be '-': standard output carries the console lines"},
      {{"--radius", "3.5"}, "--radius takes a whole number, not '3.5'"},
      {{"--phi", "abc"}, "--phi takes a whole number, not 'abc'"},
      {{"--theta="}, "--theta takes a whole number, not ''"},
      {{"--theta", "--"}, "--theta takes a whole number, not '--'"},
      {{"-o"}, "option '-o' needs a file name"},
      {{"--output", ""}, "--output takes a file name, not ''"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--radiusx", "4"}, "unknown option '--radiusx'"},
      {{"32"}, "unexpected argument '32'"},
  };
  for (const BadLine& bad : kBad) {
    Parsed parsed = parse(bad.words);
    EXPECT_EQ(parsed.status, ParseResult::kUsageError) << bad.words[0];
    EXPECT_EQ(parsed.error, bad.error) << bad.words[0];
  }
}

}  // namespace
