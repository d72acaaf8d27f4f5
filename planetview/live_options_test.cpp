#include "planetview/live_options.h"

#include <gtest/gtest.h>

#include <string>

#include <vector>

#include "testing/argv.h"

#include "planetview/options.h"
#include "viewgen/dialogue.h"

namespace {

ParseResult parse(std::vector<std::string> words, PlanetviewOptions* options, std::string* error) {
  words.insert(words.begin(), "live");
  CommandLine line("planetview", words);
  return parse_planetview_options(line.argc(), line.argv(), options, error);
}

TEST(LiveOptionsTest, DefaultsAreTheClockAndTheUsualView) {
  PlanetviewOptions options;
  std::string error;
  ASSERT_EQ(parse({}, &options, &error), ParseResult::kRun) << error;
  EXPECT_EQ(options.command, PlanetviewCommand::kLive);
  const LiveOptions& live = options.live;
  EXPECT_FALSE(live.seed_given);
  EXPECT_EQ(live.map_path, "");
  EXPECT_EQ(live.radius, 48);
  EXPECT_EQ(live.phi, 20);
  EXPECT_EQ(live.theta, 0);
  EXPECT_EQ(live.scale, 0);
  EXPECT_FALSE(live.replay);
}

TEST(LiveOptionsTest, EveryOptionInItsSpellings) {
  PlanetviewOptions options;
  std::string error;
  ASSERT_EQ(parse({"--seed", "65535", "--radius=100000", "--phi", "-370", "--theta=720", "--scale", "3",
                   "--keys", "left  q h", "--frames=9", "--screenshot", "a.png", "-q"},
                  &options, &error),
            ParseResult::kRun)
      << error;
  const LiveOptions& live = options.live;
  EXPECT_TRUE(live.seed_given);
  EXPECT_EQ(live.seed, 65535);
  ViewParameters view = settle_view_parameters(live.radius, live.phi, live.theta);
  EXPECT_EQ(view.radius, 32);  // as the view compiler settles 100000
  EXPECT_EQ(view.phi, -10);
  EXPECT_EQ(view.theta, 0);
  EXPECT_EQ(live.scale, 3);
  EXPECT_EQ(live.keys, (std::vector<LiveKey>{LiveKey::kLeft, LiveKey::kQuit, LiveKey::kHelp}));
  EXPECT_TRUE(live.quiet);
  EXPECT_EQ(live.frames, 9);
  EXPECT_EQ(live.screenshot_path, "a.png");
  EXPECT_TRUE(live.replay);

  for (std::vector<std::string> words :
       {std::vector<std::string>{"--frames", "1"}, {"--keys", ""}, {"--screenshot", "x.png"}}) {
    PlanetviewOptions replay;
    ASSERT_EQ(parse(words, &replay, &error), ParseResult::kRun) << error;
    EXPECT_TRUE(replay.live.replay) << words[0];
  }
  PlanetviewOptions from_file;
  ASSERT_EQ(parse({"--map", "maps/a.dat", "--rad", "16"}, &from_file, &error), ParseResult::kRun) << error;
  EXPECT_EQ(from_file.live.map_path, "maps/a.dat");
  EXPECT_EQ(from_file.live.radius, 16);
  EXPECT_FALSE(from_file.live.quiet);
  EXPECT_FALSE(from_file.live.replay);
}

TEST(LiveOptionsTest, BadLinesSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> words;
    const char* error;
  };
  const Case cases[] = {
      {{"--seed", "65536"}, "--seed takes a whole number from 0 to 65535, not '65536'"},
      {{"--seed", "-1"}, "--seed takes a whole number from 0 to 65535, not '-1'"},
      {{"--seed", "1", "--map", "a.dat"},
       "--seed and --map cannot go together: the map comes from one of them"},
      {{"--map", ""}, "--map takes a file name, not ''"},
      {{"--radius", "3.5"}, "--radius takes a whole number, not '3.5'"},
      {{"--theta", "abc"}, "--theta takes a whole number, not 'abc'"},
      {{"--scale", "0"}, "--scale takes a whole number from 1 to 8, not '0'"},
      {{"--frames", "0"}, "--frames takes a whole number from 1 to 1000000, not '0'"},
      {{"--keys", "left jump"},
       "--keys takes words from left right up down plus minus pageup pagedown space period comma s p q h, "
       "not 'jump'"},
      {{"--screenshot"}, "option '--screenshot' needs a file name"},
      {{"--screenshot", "x.gif"}, "--screenshot writes a PNG picture: 'x.gif' should end in .png"},
      {{"--screenshot", "-"}, "--screenshot cannot be '-': it is a file of its own"},
      {{"--sc", "2"}, "option '--sc' is ambiguous: --scale, --screenshot"},
      {{"--turn", "3"}, "'--turn' is not an option of live"},
      {{"-o", "x.png"}, "'-o' is not an option of live"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"TALU.DAT"}, "live takes no file but by --map FILE, not 'TALU.DAT'"},
  };
  for (const Case& c : cases) {
    PlanetviewOptions options;
    std::string error;
    EXPECT_EQ(parse(c.words, &options, &error), ParseResult::kUsageError) << c.words[0];
    EXPECT_EQ(error, c.error);
  }
}

TEST(LiveOptionsTest, HelpListsTheKeys) {
  PlanetviewOptions live;
  live.command_given = true;
  live.command = PlanetviewCommand::kLive;
  std::string help = planetview_help(live);
  for (const char* word : {"planetview live", "Page Up", "Escape", "planet-NNN.png", "--keys",
                           "pageup pagedown space period comma s p q h", "h, ?, F1", "--screenshot"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

}  // namespace
