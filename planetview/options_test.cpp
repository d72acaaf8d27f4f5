#include "planetview/options.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include <vector>

#include "testing/argv.h"

namespace {

ParseResult parse(std::vector<std::string> words, PlanetviewOptions* options, std::string* error) {
  CommandLine line("planetview", words);
  return parse_planetview_options(line.argc(), line.argv(), options, error);
}

TEST(ParseOptionsTest, DefaultsFillWhatIsLeftOut) {
  PlanetviewOptions options;
  std::string error;
  ASSERT_EQ(parse({"spin", "-o", "spin.gif"}, &options, &error), ParseResult::kRun) << error;
  EXPECT_EQ(options.command, PlanetviewCommand::kSpin);
  EXPECT_EQ(options.map_path, "TALU.DAT");
  EXPECT_EQ(options.gush_path, "GUSH.DAT");
  EXPECT_EQ(options.output_path, "spin.gif");
  EXPECT_EQ(options.scale, 1);
  EXPECT_EQ(options.frames, kDefaultFrames);
  EXPECT_EQ(options.delay_ms, kDefaultDelayMs);
}

TEST(ParseOptionsTest, EveryCommandTakesItsFilesAndOptions) {
  struct Case {
    std::vector<std::string> words;
    PlanetviewCommand command;
    const char* map;
    const char* gush;
    const char* output;
    int scale, turn, frames, delay;
    bool code;
  };
  const Case cases[] = {
      {{"map", "a.dat", "-o", "m.png", "--scale", "3"},
       PlanetviewCommand::kMap,
       "a.dat",
       "GUSH.DAT",
       "m.png",
       3,
       0,
       kDefaultFrames,
       kDefaultDelayMs,
       false},
      {{"map", "--output=m.png", "--scale=8"},
       PlanetviewCommand::kMap,
       "TALU.DAT",
       "GUSH.DAT",
       "m.png",
       8,
       0,
       kDefaultFrames,
       kDefaultDelayMs,
       false},
      {{"disc", "-od.png", "a.dat", "--turn", "255", "g.dat"},
       PlanetviewCommand::kDisc,
       "a.dat",
       "g.dat",
       "d.png",
       1,
       255,
       kDefaultFrames,
       kDefaultDelayMs,
       false},
      {{"disc", "a.dat", "-o", "d.png"},
       PlanetviewCommand::kDisc,
       "a.dat",
       "GUSH.DAT",
       "d.png",
       1,
       0,
       kDefaultFrames,
       kDefaultDelayMs,
       false},
      {{"spin", "--frames", "256", "--delay", "10", "-o", "s.gif", "--scale", "2"},
       PlanetviewCommand::kSpin,
       "TALU.DAT",
       "GUSH.DAT",
       "s.gif",
       2,
       0,
       256,
       10,
       false},
      {{"spin", "-o", "s.gif", "--frames=1", "--delay=10000"},
       PlanetviewCommand::kSpin,
       "TALU.DAT",
       "GUSH.DAT",
       "s.gif",
       1,
       0,
       1,
       10000,
       false},
      {{"dump", "g.dat", "--code"},
       PlanetviewCommand::kDump,
       "TALU.DAT",
       "g.dat",
       "",
       1,
       0,
       kDefaultFrames,
       kDefaultDelayMs,
       true},
      {{"dump"},
       PlanetviewCommand::kDump,
       "TALU.DAT",
       "GUSH.DAT",
       "",
       1,
       0,
       kDefaultFrames,
       kDefaultDelayMs,
       false},
      {{"map", "-o", "m.png", "--", "-odd.dat"},
       PlanetviewCommand::kMap,
       "-odd.dat",
       "GUSH.DAT",
       "m.png",
       1,
       0,
       kDefaultFrames,
       kDefaultDelayMs,
       false},
      {{"map", "-", "-qo", "-"},
       PlanetviewCommand::kMap,
       "-",
       "GUSH.DAT",
       "-",
       1,
       0,
       kDefaultFrames,
       kDefaultDelayMs,
       false},
      {{"disc", "-", "g.dat", "--sc", "2", "--tu=7", "-o", "D.PNG"},
       PlanetviewCommand::kDisc,
       "-",
       "g.dat",
       "D.PNG",
       2,
       7,
       kDefaultFrames,
       kDefaultDelayMs,
       false},
      {{"spin", "a.dat", "-", "--fr", "2", "--de", "20", "-o", "spin"},
       PlanetviewCommand::kSpin,
       "a.dat",
       "-",
       "spin",
       1,
       0,
       2,
       20,
       false},
      {{"spin", "-o", "../s.Gif"},
       PlanetviewCommand::kSpin,
       "TALU.DAT",
       "GUSH.DAT",
       "../s.Gif",
       1,
       0,
       kDefaultFrames,
       kDefaultDelayMs,
       false},
      {{"map", "-o", "out/.hidden"},
       PlanetviewCommand::kMap,
       "TALU.DAT",
       "GUSH.DAT",
       "out/.hidden",
       1,
       0,
       kDefaultFrames,
       kDefaultDelayMs,
       false},
      {{"dump", "-", "--co"},
       PlanetviewCommand::kDump,
       "TALU.DAT",
       "-",
       "",
       1,
       0,
       kDefaultFrames,
       kDefaultDelayMs,
       true},
  };
  for (const Case& c : cases) {
    PlanetviewOptions options;
    std::string error;
    std::string line = c.words[0];
    for (size_t i = 1; i < c.words.size(); ++i)
      line += std::string(" ") + c.words[i];
    ASSERT_EQ(parse(c.words, &options, &error), ParseResult::kRun) << line << ": " << error;
    EXPECT_EQ(options.command, c.command) << line;
    EXPECT_EQ(options.map_path, c.map) << line;
    EXPECT_EQ(options.gush_path, c.gush) << line;
    EXPECT_EQ(options.output_path, c.output) << line;
    EXPECT_EQ(options.scale, c.scale) << line;
    EXPECT_EQ(options.turn, c.turn) << line;
    EXPECT_EQ(options.frames, c.frames) << line;
    EXPECT_EQ(options.delay_ms, c.delay) << line;
    EXPECT_EQ(options.code, c.code) << line;
  }
}

TEST(ParseOptionsTest, HelpAndVersionWinAnywhereBeforeTheEnd) {
  struct Case {
    std::vector<std::string> words;
    ParseResult status;
  };
  const Case cases[] = {
      {{"--help"}, ParseResult::kHelp},
      {{"-h"}, ParseResult::kHelp},
      {{"disc", "--turn", "999", "--help"}, ParseResult::kHelp},
      {{"--version"}, ParseResult::kVersion},
      {{"nonsense", "--version"}, ParseResult::kVersion},
      {{"map", "-o", "m.png", "--", "--help"}, ParseResult::kRun},
      {{"map", "-qh"}, ParseResult::kHelp},
      {{"dump", "--he"}, ParseResult::kHelp},
      {{"-o", "x.png", "--vers"}, ParseResult::kVersion},
  };
  for (const Case& c : cases) {
    PlanetviewOptions options;
    std::string error;
    EXPECT_EQ(parse(c.words, &options, &error), c.status) << c.words.back();
  }
}

TEST(ParseOptionsTest, BadLinesSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> words;
    const char* error;
  };
  const Case cases[] = {
      {{}, "no command given (map, globe, disc, spin, dump, live or import)"},
      {{"draw"}, "unknown command 'draw' (map, globe, disc, spin, dump, live or import)"},
      {{"frobnicate", "x.png", "-o", "y.png"},
       "unknown command 'frobnicate' (map, globe, disc, spin, dump, live or import)"},
      {{"-", "-o", "y.png"}, "unknown command '-' (map, globe, disc, spin, dump, live or import)"},
      {{"-o", "m.png", "map"},
       "the command comes first (map, globe, disc, spin, dump, live or import), not '-o'"},
      {{"map"}, "map needs an output file (-o FILE.png)"},
      {{"spin", "a", "b"}, "spin needs an output file (-o FILE.gif)"},
      {{"map", "-o"}, "option '-o' needs a file name"},
      {{"map", "--output="}, "--output takes a file name, not ''"},
      {{"map", "-o", "m.gif"}, "map writes a PNG picture: 'm.gif' should end in .png"},
      {{"disc", "-o", "d.PNG.gif"}, "disc writes a PNG picture: 'd.PNG.gif' should end in .png"},
      {{"spin", "-o", "dir.gif/s.png"}, "spin writes a GIF animation: 'dir.gif/s.png' should end in .gif"},
      {{"disc", "-", "-", "-o", "d.png"},
       "'-' stands for standard input, which can feed only one of the two files"},
      {{"map", "-o", "m.png", "--sc", "0"}, "--scale takes a whole number from 1 to 8, not '0'"},
      {{"dump", "--co", "--bogus"}, "unknown option '--bogus'"},
      {{"dump", "--c"}, "option '--c' is ambiguous: --code, --cycles"},
      {{"map", "-o", "m.png", "a", "b"}, "too many files for map: 'b'"},
      {{"disc", "-o", "d.png", "a", "b", "c"}, "too many files for disc: 'c'"},
      {{"dump", "a", "b"}, "too many files for dump: 'b'"},
      {{"import"}, "import needs a picture (planetview import PICTURE.png)"},
      {{"import", "-o", "W.DAT"}, "import needs a picture (planetview import PICTURE.png)"},
      {{"import", "a.png", "b.png"}, "too many files for import: 'b.png'"},
      {{"import", "p.png", "--sea-level", "256"},
       "--sea-level takes a whole number from 0 to 255, not '256'"},
      {{"import", "p.png", "--sea-level=-1"}, "--sea-level takes a whole number from 0 to 255, not '-1'"},
      {{"import", "p.png", "--sea-level"}, "option '--sea-level' needs a whole number from 0 to 255"},
      {{"import", "p.png", "--scale", "2"}, "'--scale' is not an option of import"},
      {{"map", "-o", "m.png", "--stretch"}, "'--stretch' is not an option of map"},
      {{"disc", "-o", "d.png", "--sea-level", "9"}, "'--sea-level' is not an option of disc"},
      {{"map", "-o", "m.png", ""}, "an empty file name"},
      {{"map", "-o", "m.png", "--turn", "3"}, "'--turn' is not an option of map"},
      {{"disc", "-o", "d.png", "--frames", "3"}, "'--frames' is not an option of disc"},
      {{"dump", "-o", "x"}, "'-o' is not an option of dump"},
      {{"dump", "--scale", "2"}, "'--scale' is not an option of dump"},
      {{"map", "-o", "m.png", "--code"}, "'--code' is not an option of map"},
      {{"disc", "-o", "d.png", "--seed", "1"}, "'--seed' is not an option of disc"},
      {{"map", "-o", "m.png", "--zoom", "2"}, "unknown option '--zoom'"},
      {{"map", "-o", "m.png", "--scale"}, "option '--scale' needs a whole number from 1 to 8"},
      {{"map", "-o", "m.png", "--scale", "0"}, "--scale takes a whole number from 1 to 8, not '0'"},
      {{"map", "-o", "m.png", "--scale", "9"}, "--scale takes a whole number from 1 to 8, not '9'"},
      {{"disc", "-o", "d.png", "--turn", "256"}, "--turn takes a whole number from 0 to 255, not '256'"},
      {{"disc", "-o", "d.png", "--turn", "-1"}, "--turn takes a whole number from 0 to 255, not '-1'"},
      {{"spin", "-o", "s.gif", "--frames", "257"}, "--frames takes a whole number from 1 to 256, not '257'"},
      {{"spin", "-o", "s.gif", "--frames", "x"}, "--frames takes a whole number from 1 to 256, not 'x'"},
      {{"spin", "-o", "s.gif", "--delay", "45"},
       "--delay takes a whole number from 10 to 10000 in steps of 10, not '45'"},
      {{"spin", "-o", "s.gif", "--delay", "0"},
       "--delay takes a whole number from 10 to 10000 in steps of 10, not '0'"},
      {{"map", "--seed", "1", "-o", "m.png", "--width", "257"},
       "--width takes a whole number from 256 to 16384 in steps of 2, not '257'"},
      {{"map", "--seed", "1", "-o", "m.png", "--width", "254"},
       "--width takes a whole number from 256 to 16384 in steps of 2, not '254'"},
      {{"map", "--seed", "1", "-o", "m.png", "--width", "16386"},
       "--width takes a whole number from 256 to 16384 in steps of 2, not '16386'"},
      {{"map", "--seed", "1", "-o", "m.png", "--width=wide"},
       "--width takes a whole number from 256 to 16384 in steps of 2, not 'wide'"},
      {{"map", "--seed", "65536", "-o", "m.png"}, "--seed takes a whole number from 0 to 65535, not '65536'"},
      {{"map", "a.dat", "--seed", "1", "-o", "m.png"}, "map draws a map file or --seed, not both"},
      {{"globe", "a.dat", "--seed", "1", "-o", "g.png"}, "globe draws a map file or --seed, not both"},
      {{"map", "-o", "m.png", "--heights"},
       "--heights needs --seed: a map file holds height classes, not heights"},
      {{"map", "-o", "m.png", "--width", "512", "--scale", "2"},
       "--scale draws the map file's 256 x 128 cells; --width sizes the map"},
      {{"map", "--seed", "3", "-o", "m.png", "--scale", "2"},
       "--scale draws the map file's 256 x 128 cells; --width sizes the map"},
      {{"globe", "-o", "g.png", "--size", "4097"}, "--size takes a whole number from 8 to 4096, not '4097'"},
      {{"globe", "-o", "g.png", "--radius", "big"}, "--radius takes a whole number, not 'big'"},
      {{"globe", "-o", "g.gif"}, "globe writes a PNG picture: 'g.gif' should end in .png"},
      {{"globe", "-o", "g.png", "--scale", "2"}, "'--scale' is not an option of globe"},
      {{"disc", "-o", "d.png", "--width", "512"}, "'--width' is not an option of disc"},
  };
  for (const Case& c : cases) {
    PlanetviewOptions options;
    std::string error;
    EXPECT_EQ(parse(c.words, &options, &error), ParseResult::kUsageError) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(ParseOptionsTest, CyclesBelongToTheDump) {
  PlanetviewOptions options;
  std::string error;
  ASSERT_EQ(parse({"dump", "g.dat", "--cycles", "--code"}, &options, &error), ParseResult::kRun) << error;
  EXPECT_TRUE(options.cycles);
  EXPECT_TRUE(options.code);
  EXPECT_EQ(options.gush_path, "g.dat");
  PlanetviewOptions plain;
  ASSERT_EQ(parse({"dump"}, &plain, &error), ParseResult::kRun) << error;
  EXPECT_FALSE(plain.cycles);
  EXPECT_EQ(parse({"disc", "-o", "d.png", "--cycles"}, &options, &error), ParseResult::kUsageError);
  EXPECT_EQ(error, "'--cycles' is not an option of disc");
}

TEST(ParseOptionsTest, ImportTakesOnePictureAndItsOptions) {
  struct Case {
    std::vector<std::string> words;
    const char* picture;
    const char* output;
    bool stretch;
    int sea_level;
    bool quiet;
  };
  const Case cases[] = {
      {{"import", "p.png"}, "p.png", "", false, -1, false},
      {{"import", "-o", "W.DAT", "p.png", "--stretch", "-q"}, "p.png", "W.DAT", true, -1, true},
      {{"import", "--sea-level=0", "-"}, "-", "", false, 0, false},
      {{"import", "p.png", "--sea", "255", "-qo", "-"}, "p.png", "-", false, 255, true},
      {{"import", "--st", "--", "-odd.png"}, "-odd.png", "", true, -1, false},
  };
  for (const Case& c : cases) {
    PlanetviewOptions options;
    std::string error;
    ASSERT_EQ(parse(c.words, &options, &error), ParseResult::kRun) << c.picture << ": " << error;
    EXPECT_EQ(options.command, PlanetviewCommand::kImport);
    EXPECT_EQ(options.picture_path, c.picture);
    EXPECT_EQ(options.output_path, c.output);
    EXPECT_EQ(options.stretch, c.stretch);
    EXPECT_EQ(options.sea_level, c.sea_level);
    EXPECT_EQ(options.quiet, c.quiet);
  }
}

std::string help_for(const std::vector<std::string>& words) {
  PlanetviewOptions options;
  std::string error;
  EXPECT_EQ(parse(words, &options, &error), ParseResult::kHelp) << testing::PrintToString(words);
  return planetview_help(options);
}

TEST(ParseOptionsTest, HelpNamesTheDefaults) {
  std::string help = help_for({"spin", "--help"});
  EXPECT_NE(help.find("default " + std::to_string(kDefaultFrames)), std::string::npos);
  EXPECT_NE(help.find("default " + std::to_string(kDefaultDelayMs)), std::string::npos);
}

TEST(ParseOptionsTest, MapAndGlobeTakeASeedsPlanet) {
  PlanetviewOptions options;
  std::string error;
  ASSERT_EQ(parse({"map", "--seed", "65535", "--width=16384", "--heights", "-o", "h.png"}, &options, &error),
            ParseResult::kRun)
      << error;
  EXPECT_EQ(options.command, PlanetviewCommand::kMap);
  EXPECT_TRUE(options.seed_given);
  EXPECT_EQ(options.seed, 65535);
  EXPECT_TRUE(options.width_given);
  EXPECT_EQ(options.width, 16384);
  EXPECT_TRUE(options.heights);

  PlanetviewOptions file;
  ASSERT_EQ(parse({"map", "a.dat", "--width", "300", "-o", "m.png"}, &file, &error), ParseResult::kRun)
      << error;
  EXPECT_FALSE(file.seed_given);
  EXPECT_EQ(file.map_path, "a.dat");
  EXPECT_EQ(file.width, 300);

  PlanetviewOptions globe;
  ASSERT_EQ(parse({"globe", "--seed", "0", "--radius", "70", "--phi", "-400", "--theta", "725", "--turn", "9",
                   "--size", "8", "-o", "g.png"},
                  &globe, &error),
            ParseResult::kRun)
      << error;
  EXPECT_EQ(globe.command, PlanetviewCommand::kGlobe);
  EXPECT_TRUE(globe.seed_given);
  EXPECT_EQ(globe.seed, 0);
  EXPECT_EQ(globe.radius, 70);
  EXPECT_EQ(globe.phi, -400);
  EXPECT_EQ(globe.theta, 365);  // reduced as it is read, the remainder kept
  EXPECT_EQ(globe.turn, 9);
  EXPECT_EQ(globe.size, 8);

  PlanetviewOptions plain;
  ASSERT_EQ(parse({"globe", "-o", "g.png"}, &plain, &error), ParseResult::kRun) << error;
  EXPECT_EQ(plain.map_path, "TALU.DAT");
  EXPECT_EQ(plain.radius, 32);
  EXPECT_EQ(plain.size, 1024);
}

// The top help lists the commands and fits a terminal of 24 lines; each
// command's help shows its own usage and options only; every help fits 80
// columns.
// A slip of one edit in three letters of a command's name is named; a word
// further from every name gets the list.
TEST(ParseOptionsTest, AMistypedCommandIsNamedWhenClose) {
  struct Case {
    const char* typed;
    const char* meant;  // nullptr: none is close
  };
  const Case cases[] = {
      {"mpa", "map"},       {"ma", "map"},     {"Map", "map"},    {"dsic", "disc"},
      {"spinn", "spin"},    {"dum", "dump"},   {"lvie", "live"},  {"liv", "live"},
      {"imprto", "import"}, {"mop", "map"},    {"mapp", "map"},   {"draw", nullptr},
      {"mdq", nullptr},     {"impx", nullptr}, {"lives", "live"}, {"x", nullptr},
  };
  for (const Case& c : cases) {
    PlanetviewOptions options;
    std::string error;
    EXPECT_EQ(parse({c.typed}, &options, &error), ParseResult::kUsageError) << c.typed;
    if (c.meant)
      EXPECT_EQ(error, std::string("unknown command '") + c.typed + "'; did you mean '" + c.meant + "'?");
    else
      EXPECT_EQ(error, std::string("unknown command '") + c.typed +
                           "' (map, globe, disc, spin, dump, live or import)");
    EXPECT_EQ(planetview_help_command(options), "planetview") << c.typed;
  }
}

TEST(ParseOptionsTest, AFaultOfACommandPointsAtItsHelp) {
  const std::vector<std::string> lines[] = {{"map"}, {"live", "--seed", "x"}, {"import"}, {"dump", "a", "b"}};
  for (const std::vector<std::string>& words : lines) {
    PlanetviewOptions options;
    std::string error;
    EXPECT_EQ(parse(words, &options, &error), ParseResult::kUsageError) << words[0];
    EXPECT_EQ(planetview_help_command(options), "planetview " + words[0]);
  }
}

// The list of commands is the table's: each command once, in the order of
// the complaints' list, its line in one column.
TEST(ParseOptionsTest, TheListOfCommandsIsMadeFromTheTable) {
  std::string top = help_for({"--help"});
  size_t list = top.find("Commands:\n");
  ASSERT_NE(list, std::string::npos) << top;
  size_t column = 0;
  size_t at = list;
  std::vector<CommandSpec> commands = planetview_commands();
  ASSERT_EQ(commands.size(), 7u);
  for (const CommandSpec& command : commands) {
    std::string start = std::string("\n  ") + command.program + " ";
    size_t found = top.find(start, at);
    ASSERT_NE(found, std::string::npos) << command.program;
    size_t text = top.find_first_not_of(' ', found + start.size()) - found;
    if (column == 0)
      column = text;
    EXPECT_EQ(text, column) << command.program;
    at = found + 1;
  }
}

TEST(ParseOptionsTest, EachCommandHasItsOwnHelp) {
  std::string top = help_for({"--help"});
  EXPECT_LE(std::count(top.begin(), top.end(), '\n'), 23) << top;
  for (const char* command : {"map", "globe", "disc", "spin", "dump", "live", "import"})
    EXPECT_NE(top.find(std::string("\n  ") + command + " "), std::string::npos) << command;
  EXPECT_EQ(top.find("--scale"), std::string::npos);

  EXPECT_EQ(help_for({"map", "--bogus", "-h"}).rfind("Usage: planetview map ", 0), 0u);
  std::string dump = help_for({"dump", "--help"});
  EXPECT_EQ(dump.rfind("Usage: planetview dump ", 0), 0u);
  EXPECT_NE(dump.find("--cycles"), std::string::npos);
  EXPECT_EQ(dump.find("--output"), std::string::npos);
  EXPECT_EQ(help_for({"live", "-h"}).rfind("Usage: planetview live ", 0), 0u);
  std::string import = help_for({"import", "--help"});
  EXPECT_EQ(import.rfind("Usage: planetview import ", 0), 0u);
  EXPECT_NE(import.find("--sea-level L"), std::string::npos);
  EXPECT_EQ(import.find("--scale"), std::string::npos);

  for (const std::vector<std::string>& words : {std::vector<std::string>{"--help"},
                                                {"map", "-h"},
                                                {"globe", "-h"},
                                                {"disc", "-h"},
                                                {"spin", "-h"},
                                                {"dump", "-h"},
                                                {"live", "-h"},
                                                {"import", "-h"}}) {
    std::string help = help_for(words);
    size_t start = 0;
    while (start < help.size()) {
      size_t end = help.find('\n', start);
      EXPECT_LE(end - start, 80u) << words[0] << ": " << help.substr(start, end - start);
      start = end + 1;
    }
  }
}

}  // namespace
