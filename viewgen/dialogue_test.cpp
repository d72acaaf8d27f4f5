#include "viewgen/dialogue.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/console_capture.h"

namespace {

struct Typed {
  const char* text;
  int radius;  // settled as a radius
  int angle;   // settled as an angle
};

// Radii outside 4..64 fall back to 32, not to the nearer bound; angles keep
// the sign they were typed with.
const Typed kTyped[] = {
    {"64", 64, 64},       {"63", 60, 63},          {"62", 60, 62},   {"5", 4, 5},
    {"6", 4, 6},          {"7", 4, 7},             {"4", 4, 4},      {"65", 32, 65},
    {"100", 32, 100},     {"3", 32, 3},            {"0", 32, 0},     {"-8", 32, -8},
    {"360", 32, 0},       {"-360", 32, 0},         {"400", 32, 40},  {"-400", 32, -40},
    {"725", 32, 5},       {"-30", 32, -30},        {"-370", 32, -10}, {"719", 32, 359},
    {"+8", 8, 8},         {"-0", 32, 0},           {"0004", 4, 4},
    // Beyond 16 bits, and beyond any machine word: reduced digit by digit.
    {"100000", 32, 280},  {"-100000", 32, -280},   {"65540", 32, 20}, {"-32772", 32, -12},
    {"100000000000000000000000000000000000000000000000000", 32, 280},
    {"-100000000000000000000000000000000000000000000000000", 32, -280},
    {"123456789012345678901234567890", 32, 90},
};

TEST(SettleViewTest, TypedValues) {
  for (const Typed& typed : kTyped) {
    int value = 0;
    ASSERT_TRUE(parse_view_number(typed.text, strlen(typed.text), &value)) << typed.text;
    ViewParameters view = settle_view_parameters(value, value, value);
    EXPECT_EQ(view.radius, typed.radius) << typed.text;
    EXPECT_EQ(view.phi, typed.angle) << typed.text;
    EXPECT_EQ(view.theta, typed.angle) << typed.text;
  }
}

TEST(SettleViewTest, SettlesAnyIntTheSameWay) {
  ViewParameters view = settle_view_parameters(INT32_MAX, INT32_MIN, -359);
  EXPECT_EQ(view.radius, 32);
  EXPECT_EQ(view.phi, INT32_MIN % 360);
  EXPECT_EQ(view.theta, -359);
}

TEST(ParseViewNumberTest, RejectsAllButSignAndDigits) {
  const char* kBad[] = {"", "abc", "3.5", "--", "-", "+", "12abc", "0x10", "1e3", "+-1", " 5", "5 "};
  for (const char* text : kBad) {
    int value = 12345;
    EXPECT_FALSE(parse_view_number(text, strlen(text), &value)) << "'" << text << "'";
    EXPECT_EQ(value, 12345) << text;
  }
  const char kWithNul[] = {'5', '\0'};
  int value = 0;
  EXPECT_FALSE(parse_view_number(kWithNul, sizeof kWithNul, &value));
}

// Runs the dialogue over input, keeping what it printed.
class DialogueTest : public ::testing::Test {
 protected:
  bool run(const std::string& input, const ViewPresets& presets = ViewPresets()) {
    FILE* in = input.empty() ? fopen("/dev/null", "r")
                             : fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    ConsoleCapture console;
    bool ok = read_view_parameters(in, presets, &view, &error);
    fclose(in);
    printed = console.text();
    return ok;
  }
  ViewParameters view = {};
  std::string error;
  std::string printed;
};

constexpr char kPrompts[] =
    "\nPlanet radius (max 64): "
    "\nBackward tilt in degrees (phi): "
    "\nClockwise turn in degrees (theta): ";

TEST_F(DialogueTest, PromptsAndEchoesTheSettledValues) {
  ASSERT_TRUE(run("70\n400\n-30\n"));
  EXPECT_EQ(printed, std::string(kPrompts) + "\nRadius = 32, Phi = 40, Theta = -30\n\n");
  EXPECT_EQ(view.radius, 32);
  EXPECT_EQ(view.phi, 40);
  EXPECT_EQ(view.theta, -30);
}

TEST_F(DialogueTest, ValuesMayShareALine) {
  ASSERT_TRUE(run("  64\t-725 719"));
  EXPECT_EQ(view.radius, 64);
  EXPECT_EQ(view.phi, -5);
  EXPECT_EQ(view.theta, 359);
}

TEST_F(DialogueTest, PresetValuesSkipTheirPrompts) {
  ViewPresets presets;
  presets.radius = {true, 63};
  presets.theta = {true, 400};
  ASSERT_TRUE(run("-370\n", presets));
  EXPECT_EQ(printed, "\nBackward tilt in degrees (phi): \nRadius = 60, Phi = -10, Theta = 40\n\n");
}

TEST_F(DialogueTest, AllPresetReadsNothing) {
  ViewPresets presets;
  presets.radius = {true, 4};
  presets.phi = {true, 0};
  presets.theta = {true, 0};
  ASSERT_TRUE(run("", presets));
  EXPECT_EQ(printed, "\nRadius = 4, Phi = 0, Theta = 0\n\n");
}

struct BadInput {
  const char* input;
  const char* error;
};

const BadInput kBadInputs[] = {
    {"abc\n0\n0\n", "cannot read the planet radius: 'abc' is not a whole number"},
    {"3.5\n0\n0\n", "cannot read the planet radius: '3.5' is not a whole number"},
    {"--\n", "cannot read the planet radius: '--' is not a whole number"},
    {"", "cannot read the planet radius: the input ended"},
    {"  \n\t", "cannot read the planet radius: the input ended"},
    {"32\n", "cannot read the backward tilt (phi): the input ended"},
    {"32 12abc 0", "cannot read the backward tilt (phi): '12abc' is not a whole number"},
    {"32 0", "cannot read the clockwise turn (theta): the input ended"},
    {"32 0 -", "cannot read the clockwise turn (theta): '-' is not a whole number"},
    {"\x01\xff", "cannot read the planet radius: '\\x01\\xFF' is not a whole number"},
    {"123456789012345678901234567890123456789x",
     "cannot read the planet radius: '12345678901234567890123456789012...' is not a whole number"},
};

TEST_F(DialogueTest, BadInputNamesTheValueAndSkipsTheEcho) {
  for (const BadInput& bad : kBadInputs) {
    SCOPED_TRACE(bad.input);
    EXPECT_FALSE(run(bad.input));
    EXPECT_EQ(error, bad.error);
    EXPECT_EQ(printed.find("Radius ="), std::string::npos);
  }
}

TEST_F(DialogueTest, NulInTheInputIsNotANumber) {
  EXPECT_FALSE(run(std::string("4\0", 2) + " 0 0"));
  EXPECT_EQ(error, "cannot read the planet radius: '4\\x00' is not a whole number");
}

}  // namespace
