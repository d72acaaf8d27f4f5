/*
 * Checks the page's reading of values against the tools' own parsers and against written-out
 * results. Small helpers bring a tool's read and the page's read to the same pair of fault and
 * number, so that the two can be compared directly for the view values and the seed. Values and
 * links without such a counterpart are checked against tables of expected faults, numbers and
 * flags.
 */
#include "web/page_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapgen/options.h"
#include "viewgen/options.h"

namespace {

// What the tool makes of "--NAME=TEXT": its fault, empty when it takes it,
// and then the value it stores.
struct ToolRead {
  std::string error;
  int number = 0;
};

// Runs the real option parser on a made-up command line. Both strings are named locals because
// argv takes pointers into their writable buffers, which must live until the parse is over.
ToolRead viewgen_read(const std::string& name, const std::string& text) {
  std::string program = "viewgen", option = "--" + name + "=" + text;
  // The closing nullptr follows the convention for argv and is not counted in the 2 passed as
  // argc.
  std::vector<char*> argv = {program.data(), option.data(), nullptr};
  ViewgenOptions options;
  ToolRead read;
  // On a fault the number stays 0, the value page_read also gives for a refused text.
  if (parse_viewgen_options(2, argv.data(), &options, &read.error) != ParseResult::kRun)
    return read;
  // An empty error is this helper's sign of success, so whatever the parse may have left there is
  // removed.
  read.error.clear();
  const ViewPresets& p = options.presets;
  // Any name but "radius" and "phi" falls through to theta, so callers pass only the three view
  // names.
  read.number = name == "radius" ? p.radius.value : name == "phi" ? p.phi.value : p.theta.value;
  return read;
}

ToolRead mapgen_read(const std::string& text) {
  std::string program = "mapgen", option = "--seed=" + text;
  std::vector<char*> argv = {program.data(), option.data(), nullptr};
  MapgenOptions options;
  ToolRead read;
  if (parse_mapgen_options(2, argv.data(), &options, &read.error) != ParseResult::kRun)
    return read;
  read.error.clear();
  read.number = options.seed;
  return read;
}

// Brings read_page_value to the form of the tool helpers. The number is set back to 0 on a fault,
// so that a refused text compares equal whatever the reader left in it; a refusal without a
// message fails the test here.
ToolRead page_read(PageValue value, const std::string& text) {
  ToolRead read;
  if (!read_page_value(value, text.c_str(), &read.number, &read.error)) {
    EXPECT_FALSE(read.error.empty()) << text;
    read.number = 0;
  }
  return read;
}

TEST(PageValuesTest, ViewValuesAreReadAsViewgenReadsItsOptions) {
  // Accepted and refused spellings are mixed on purpose: no expected value is written down, since
  // the tool's answer is the expectation. The long digit strings go beyond what an int holds, and
  // the empty, spaced and doubly signed ones probe where a number begins and ends.
  const char* texts[] = {"9999999999", "-9999999999", "+0063",    "000000000000000000000000000048",
                         "720",        "-100000",     "0",        "-0",
                         "4",          "64",          "65",       "3",
                         "",           "abc",         "3.5",      "1e3",
                         " 5",         "5 ",          "--5",      "+-5",
                         "0x10",       "5-",          "\xd9\xa3", "99999999999999999999999999999999999999"};
  const struct {
    const char* name;
    PageValue value;
  } values[] = {{"radius", PageValue::kRadius}, {"phi", PageValue::kPhi}, {"theta", PageValue::kTheta}};
  for (const auto& v : values) {
    for (const char* text : texts) {
      ToolRead tool = viewgen_read(v.name, text);
      ToolRead page = page_read(v.value, text);
      EXPECT_EQ(page.error, tool.error) << v.name << " " << text;
      EXPECT_EQ(page.number, tool.number) << v.name << " " << text;
    }
  }
}

// 65535 and 65536 stand on either side of the largest seed, and the comparison covers the wording
// of the fault as well as the number.
TEST(PageValuesTest, TheSeedIsReadAsMapgenReadsIt) {
  for (const char* text :
       {"0", "65535", "65536", "-1", "+7", "007", "", "abc", "99999999999999999999", " 1", "1.0"}) {
    ToolRead tool = mapgen_read(text);
    ToolRead page = page_read(PageValue::kSeed, text);
    EXPECT_EQ(page.error, tool.error) << text;
    EXPECT_EQ(page.number, tool.number) << text;
  }
}

// These expectations are written out in full, so a change in the wording of an option fault shows
// up here.
TEST(PageValuesTest, TheTurnAndThePauseHaveTheirRanges) {
  const struct {
    PageValue value;
    const char* text;
    const char* error;  // empty: taken as number
    int number;
  } cases[] = {
      {PageValue::kTurn, "0", "", 0},
      {PageValue::kTurn, "255", "", 255},
      {PageValue::kTurn, "+017", "", 17},
      {PageValue::kTurn, "256", "--turn takes a whole number from 0 to 255, not '256'", 0},
      {PageValue::kTurn, "-1", "--turn takes a whole number from 0 to 255, not '-1'", 0},
      {PageValue::kTurn, "x", "--turn takes a whole number from 0 to 255, not 'x'", 0},
      {PageValue::kPaused, "1", "", 1},
      {PageValue::kPaused, "0", "", 0},
      {PageValue::kPaused, "yes", "--paused takes one of 0 1, not 'yes'", 0},
      {PageValue::kPaused, "", "--paused takes one of 0 1, not ''", 0},
  };
  // The refused rows expect number 0, which holds because page_read resets it.
  for (const auto& c : cases) {
    ToolRead page = page_read(c.value, c.text);
    EXPECT_EQ(page.error, c.error) << c.text;
    EXPECT_EQ(page.number, c.number) << c.text;
  }
}

// "Seed" and "radius " are refused because names are compared exactly, without folding case or
// trimming spaces.
TEST(PageValuesTest, NamesAreTheFieldsAndTheLinksParts) {
  PageValue value = PageValue::kSeed;
  EXPECT_TRUE(find_page_value("theta", &value));
  EXPECT_EQ(value, PageValue::kTheta);
  EXPECT_TRUE(find_page_value("paused", &value));
  EXPECT_EQ(value, PageValue::kPaused);
  EXPECT_TRUE(find_page_value("machine", &value));
  EXPECT_EQ(value, PageValue::kMachine);
  for (const char* name : {"", "Seed", "radius ", "r", "help"})
    EXPECT_FALSE(find_page_value(name, &value)) << name;
}

TEST(PageValuesTest, ALinksPartsAreEachReadAndEachBadOneSaid) {
  // The places of the values in PageLink's arrays, written as plain ints for the brace lists
  // below. They repeat the order of PageValue and have to change with it.
  constexpr int kSeed = 0, kRadius = 1, kPhi = 2, kTheta = 3, kTurn = 4, kPaused = 5, kMachine = 6, kDos = 7;
  // The numbers are those stored before the view is settled: radius 65 stays 65, while 725 becomes
  // 365 and -1000 becomes -640, each moved by one whole turn of 360. For a machine the number is
  // its place in kPageMachines, so 80286 gives 3.
  const struct {
    const char* fragment;
    const char* faults;
    std::vector<std::pair<int, int>> given;  // value, number
    std::vector<int> refused;
  } cases[] = {
      {"", "", {}, {}},
      {"#", "", {}, {}},
      {"#seed=9&radius=65&phi=725&theta=-1000&turn=44&paused=1",
       "",
       {{kSeed, 9}, {kRadius, 65}, {kPhi, 365}, {kTheta, -640}, {kTurn, 44}, {kPaused, 1}},
       {}},
      {"phi=9999999999&&seed=00042&", "", {{kSeed, 42}, {kPhi, 639}}, {}},
      {"phi=%2B5&theta=%2d10", "", {{kPhi, 5}, {kTheta, -10}}, {}},
      {"#phi=abc&radius=48", "the link: --phi takes a whole number, not 'abc'", {{kRadius, 48}}, {kPhi}},
      {"seed=65536&turn=300&paused=2",
       "the link: --seed takes a whole number from 0 to 65535, not '65536'; --turn takes a whole number from "
       "0 to "
       "255, not '300'; --paused takes one of 0 1, not '2'",
       {},
       {kSeed, kTurn, kPaused}},
      {"radius&theta=",
       "the link: --radius takes a whole number, not ''; --theta takes a whole number, not ''",
       {},
       {kRadius, kTheta}},
      {"zoom=2&seed=3", "the link: unknown part 'zoom=2'", {{kSeed, 3}}, {}},
      {"phi=5%00&phi=%zz",
       "the link: --phi takes a whole number, not '5%00'; --phi takes a whole number, not '%zz'",
       {},
       {kPhi}},
      {"phi=1&phi=x", "the link: --phi takes a whole number, not 'x'", {{kPhi, 1}}, {}},
      {"phi=x&phi=7", "the link: --phi takes a whole number, not 'x'", {{kPhi, 7}}, {}},
      {"phi=a%20b", "the link: --phi takes a whole number, not 'a b'", {}, {kPhi}},
      {"machine=8088&dos=1", "", {{kMachine, 1}, {kDos, 1}}, {}},
      {"machine=none&machine=80286&dos=0", "", {{kMachine, 3}, {kDos, 0}}, {}},
      {"machine=386&dos=yes",
       "the link: --machine takes one of none 8088 8086 80286, not '386'; --dos takes one of 0 1, not 'yes'",
       {},
       {kMachine, kDos}},
  };
  for (const auto& c : cases) {
    PageLink link;
    EXPECT_EQ(read_page_link(c.fragment, &link), c.faults) << c.fragment;
    // Starts with every flag false and every number 0, so a value that a case does not list is
    // checked to be untouched, and a refused one to have stored no number.
    PageLink expected;
    for (auto [value, number] : c.given) {
      expected.given[value] = true;
      expected.number[value] = number;
    }
    for (int value : c.refused)
      expected.refused[value] = true;
    // All the values are compared, not just the listed ones, so a part that wrote to a neighbour's
    // place would be caught.
    for (int i = 0; i < kPageValueCount; ++i) {
      EXPECT_EQ(link.given[i], expected.given[i]) << c.fragment << " value " << i;
      EXPECT_EQ(link.refused[i], expected.refused[i]) << c.fragment << " value " << i;
      EXPECT_EQ(link.number[i], expected.number[i]) << c.fragment << " value " << i;
    }
  }
}

}  // namespace
