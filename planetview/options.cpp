#include "planetview/options.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "mapgen/wide_map.h"
#include "planetview/wide_pictures.h"
#include "viewgen/options.h"

namespace {

using Row = OptionRow<PlanetviewOptions>;

const Row kHelpRow = {.entry = {.long_name = "help",
                                .short_name = 'h',
                                .kind = OptionKind::kHelp,
                                .help = "show this help and exit"}};
const Row kVersionRow = {
    .entry = {.long_name = "version", .kind = OptionKind::kVersion, .help = "show the version and exit"}};
const Row kQuietRow = {.entry = {.long_name = "quiet",
                                 .short_name = 'q',
                                 .help = "print nothing when the picture is written"},
                       .flag = &PlanetviewOptions::quiet};
const Row kScaleRow = {.entry = {.long_name = "scale",
                                 .kind = OptionKind::kNumber,
                                 .value_name = "N",
                                 .help = "draw every pixel as an N x N square (1..8, default 1)",
                                 .min = kMinScale,
                                 .max = kMaxScale},
                       .number = &PlanetviewOptions::scale,
                       .given = &PlanetviewOptions::scale_given};
const Row kSeedRow = {.entry = {.long_name = "seed",
                                .kind = OptionKind::kNumber,
                                .value_name = "N",
                                .help = "draw the planet of seed N (0..65535) instead of a map file",
                                .min = 0,
                                .max = UINT16_MAX},
                      .number16 = &PlanetviewOptions::seed,
                      .given = &PlanetviewOptions::seed_given};
const Row kTurnRow = {.entry = {.long_name = "turn",
                                .kind = OptionKind::kNumber,
                                .value_name = "N",
                                .help = "turn the planet by N map columns (0..255, default 0)",
                                .min = 0,
                                .max = kMaxTurn},
                      .number = &PlanetviewOptions::turn};

Row output_row(const char* help) {
  return {.entry = {.long_name = "output",
                    .short_name = 'o',
                    .kind = OptionKind::kFileName,
                    .value_name = "FILE",
                    .help = help},
          .text = &PlanetviewOptions::output_path};
}

const char* const kPictureDetails =
    "Files default to TALU.DAT and GUSH.DAT in the current folder. An input file\n"
    "named - is read from standard input.\n"
    "\n"
    "Exit status: 0 done, 1 an input that cannot be read or an output that cannot\n"
    "be written, 2 a bad command line.\n";

const char* const kMapDetails =
    "The map file defaults to TALU.DAT in the current folder; - reads it from\n"
    "standard input.\n"
    "\n"
    "Exit status: 0 done, 1 an input that cannot be read or an output that cannot\n"
    "be written, 2 a bad command line.\n";

const char* const kDumpDetails =
    "The gush defaults to GUSH.DAT in the current folder; - reads it from\n"
    "standard input.\n"
    "\n"
    "Exit status: 0 done, 1 a gush that cannot be read or an account that\n"
    "cannot be written, 2 a bad command line.\n";

const char* const kImportDetails =
    "A picture named - is read from standard input.\n"
    "\n"
    "Exit status: 0 done, 1 a picture that cannot be taken (no PNG, damaged, too\n"
    "small, too large, or not twice as wide as high without --stretch) or a map\n"
    "file that cannot be written, 2 a bad command line.\n";

ParseResult parse_live(int argc, char** argv, PlanetviewOptions* options, std::string* error,
                       std::string* unknown) {
  return parse_live_options(argc, argv, &options->live, error, unknown);
}

// Each command with its own option table; a new command is one more row of
// kCommands (its name, its usage, summary and details for --help, how many
// files it takes, its options with the members they set, its line in the
// list of commands), one value of PlanetviewCommand and a case in
// run_planetview. The list of commands in planetview's --help and in its
// complaints, the command's own --help, its man page check and its
// completion follow from the row. A command whose options fill a struct of
// their own (live) gives its parse and its description instead of a table.
struct CommandRule {
  const char* name;
  PlanetviewCommand command;
  const char* extension = nullptr;  // of the picture it writes; nullptr for none
  const char* format = nullptr;
  const char* usage = nullptr;
  const char* summary = nullptr;
  const char* details = nullptr;
  int max_files = 0;
  std::vector<Row> table = {};
  const char* brief = nullptr;  // its line in planetview's --help
  // Walks argv[0..argc), argv[0] being the command's name, as parse_table
  // does, in place of the table.
  ParseResult (*parse)(int argc, char** argv, PlanetviewOptions* options, std::string* error,
                       std::string* unknown) = nullptr;
  CommandSpec (*describe)() = nullptr;
};

const CommandRule kCommands[] = {
    {"map",
     PlanetviewCommand::kMap,
     ".png",
     "a PNG picture",
     "planetview map [TALU.DAT] -o FILE.png [--scale N] [--width W] [-q]\n"
     "       planetview map --seed N -o FILE.png [--width W] [--heights] [-q]",
     "Draws the map as a 256 x 128 picture, north at the top. With --seed, the\n"
     "seed's faults struck as great circles at any width: the same planet with\n"
     "finer coasts. A map file's cells only grow: the detail lives in the seed.\n",
     kMapDetails,
     1,
     {output_row("the picture to write (replaced whole, or left as it was); its name ends in .png or has no "
                 "extension; - writes it to standard output"),
      kScaleRow,
      kSeedRow,
      {.entry = {.long_name = "width",
                 .kind = OptionKind::kNumber,
                 .value_name = "W",
                 .help = "W pixels wide, W/2 high (256..16384, even; default 256)",
                 .min = kNarrowestWidth,
                 .max = kWidestWidth,
                 .step = 2},
       .number = &PlanetviewOptions::width,
       .given = &PlanetviewOptions::width_given},
      {.entry = {.long_name = "heights",
                 .help = "write --seed's heights as 16-bit grey, for planetview import"},
       .flag = &PlanetviewOptions::heights},
      kQuietRow,
      kHelpRow,
      kVersionRow},
     "the map as a 256 x 128 picture, or a seed's at any width"},
    {"globe",
     PlanetviewCommand::kGlobe,
     ".png",
     "a PNG picture",
     "planetview globe [TALU.DAT] -o FILE.png [--seed N] [--radius R] [--phi P]\n"
     "                       [--theta T] [--turn N] [--size S] [-q]",
     "Draws the planet at a view as an S x S poster: each pixel the map cell seen\n"
     "at its centre, as viewgen samples the view of radius R. With --seed the map\n"
     "is struck at a width that gives each pixel its own cell; a map file is drawn\n"
     "at its 256 x 128, and at --size 2R the poster is the disc of planetview disc.\n",
     kMapDetails,
     1,
     {output_row("the picture to write (replaced whole, or left as it was); its name ends in .png or has no "
                 "extension; - writes it to standard output"),
      kSeedRow,
      {.entry = view_value_option("radius", "R", "the radius of the view, as viewgen settles it (default 32)",
                                  4, 64, 4),
       .number = &PlanetviewOptions::radius},
      {.entry = view_value_option("phi", "P", "the backward tilt in degrees (default 0)", -719, 719, 1),
       .number = &PlanetviewOptions::phi},
      {.entry = view_value_option("theta", "T", "the clockwise turn in degrees (default 0)", -719, 719, 1),
       .number = &PlanetviewOptions::theta},
      kTurnRow,
      {.entry = {.long_name = "size",
                 .kind = OptionKind::kNumber,
                 .value_name = "S",
                 .help = "make the poster S x S pixels (8..4096, default 1024)",
                 .min = kMinGlobeSize,
                 .max = kMaxGlobeSize},
       .number = &PlanetviewOptions::size},
      kQuietRow,
      kHelpRow,
      kVersionRow},
     "the planet at a view as a square poster of any size"},
    {"disc",
     PlanetviewCommand::kDisc,
     ".png",
     "a PNG picture",
     "planetview disc [TALU.DAT] [GUSH.DAT] -o FILE.png [--turn N] [--scale N]\n"
     "                       [-q]",
     "Draws the planet as the display draws it, turned by N map columns.\n",
     kPictureDetails,
     2,
     {output_row("the picture to write (replaced whole, or left as it was); its name ends in .png or has no "
                 "extension; - writes it to standard output"),
      kTurnRow, kScaleRow, kQuietRow, kHelpRow, kVersionRow},
     "the planet as the display draws it, as a picture"},
    {"spin",
     PlanetviewCommand::kSpin,
     ".gif",
     "a GIF animation",
     "planetview spin [TALU.DAT] [GUSH.DAT] -o FILE.gif [--frames N]\n"
     "                       [--delay MS] [--scale N] [-q]",
     "Draws one whole turn of the planet as a GIF animation that loops forever.\n",
     kPictureDetails,
     2,
     {output_row(
          "the animation to write (replaced whole, or left as it was); its name ends in .gif or has no "
          "extension; - writes it to standard output"),
      {.entry = {.long_name = "frames",
                 .kind = OptionKind::kNumber,
                 .value_name = "N",
                 .help = "N frames for the whole turn (1..256, default 64)",
                 .min = kMinFrames,
                 .max = kMaxFrames},
       .number = &PlanetviewOptions::frames},
      {.entry = {.long_name = "delay",
                 .kind = OptionKind::kNumber,
                 .value_name = "MS",
                 .help = "MS milliseconds a frame (default 40; 10..10000 in steps of 10)",
                 .min = kMinDelayMs,
                 .max = kMaxDelayMs,
                 .step = kMillisecondsPerTick},
       .number = &PlanetviewOptions::delay_ms},
      kScaleRow,
      kQuietRow,
      kHelpRow,
      kVersionRow},
     "one whole turn of the planet as a GIF animation"},
    {"dump",
     PlanetviewCommand::kDump,
     nullptr,
     nullptr,
     "planetview dump [GUSH.DAT] [--code] [--cycles]",
     "Prints a gush's radius, its entries and what each plane code holds.\n",
     kDumpDetails,
     1,
     {{.entry = {.long_name = "code", .help = "list every instruction with its offset"},
       .flag = &PlanetviewOptions::code},
      {.entry = {.long_name = "cycles",
                 .help = "add the estimated clocks and frames a second on an 8088, an 8086 and an 80286"},
       .flag = &PlanetviewOptions::cycles},
      kHelpRow,
      kVersionRow},
     "a gush's radius, entries and plane codes, and their clocks"},
    {.name = "live",
     .command = PlanetviewCommand::kLive,
     .brief = "the planet spinning in a window, its seed and view at the keys",
     .parse = parse_live,
     .describe = live_command},
    {"import",
     PlanetviewCommand::kImport,
     nullptr,
     nullptr,
     "planetview import PICTURE.png [-o TALU.DAT] [--stretch] [--sea-level L]\n"
     "                       [-q]",
     "Makes a map file from a PNG height map twice as wide as high, north at the\n"
     "top: grey level or luma as height, area-averaged onto the map's 256 x 128\n"
     "cells, the lowest class 1 and the highest 80.\n",
     kImportDetails,
     1,
     {output_row(
          "the map file to write (replaced whole, or left as it was), TALU.DAT unless told; - writes it "
          "to standard output"),
      {.entry = {.long_name = "stretch", .help = "take a picture of any shape, stretched to the map"},
       .flag = &PlanetviewOptions::stretch},
      {.entry = {.long_name = "sea-level",
                 .kind = OptionKind::kNumber,
                 .value_name = "L",
                 .help = "put grey level L (0..255, times 257 for a 16-bit picture) where the sea meets the "
                         "land: below it classes 1..34, from it 35..80",
                 .min = 0,
                 .max = kMaxSeaLevel},
       .number = &PlanetviewOptions::sea_level},
      {.entry = {.long_name = "quiet",
                 .short_name = 'q',
                 .help = "print nothing when the map file is written"},
       .flag = &PlanetviewOptions::quiet},
      kHelpRow,
      kVersionRow},
     "a map file from a PNG height map"},
};

// The options before any command.
const std::vector<Row> kTopTable = {kHelpRow, kVersionRow};

const CommandRule* find_command(const char* name) {
  for (const CommandRule& rule : kCommands) {
    if (strcmp(rule.name, name) == 0)
      return &rule;
  }
  return nullptr;
}

// map and globe draw a map file or a seed's planet; what only one of them
// can give is refused for the other.
bool check_planet_source(const CommandRule& rule, const std::vector<const char*>& files,
                         const PlanetviewOptions& options, std::string* error) {
  if (rule.command != PlanetviewCommand::kMap && rule.command != PlanetviewCommand::kGlobe)
    return true;
  if (options.seed_given && !files.empty()) {
    *error = std::string(rule.name) + " draws a map file or --seed, not both";
    return false;
  }
  if (options.heights && !options.seed_given) {
    *error = "--heights needs --seed: a map file holds height classes, not heights";
    return false;
  }
  if (options.scale_given && (options.seed_given || options.width_given)) {
    *error = "--scale draws the map file's 256 x 128 cells; --width sizes the map";
    return false;
  }
  return true;
}

CommandSpec command_spec(const CommandRule& rule) {
  if (rule.describe)
    return rule.describe();
  return {.program = rule.name,
          .usage = rule.usage,
          .summary = rule.summary,
          .options = specs_of(rule.table),
          .details = rule.details,
          .max_files = rule.max_files};
}

// "map, disc, spin, dump, live or import".
const std::string& command_list() {
  static const std::string list = [] {
    std::string made;
    for (size_t i = 0; i < std::size(kCommands); ++i) {
      if (i > 0)
        made += i + 1 == std::size(kCommands) ? " or " : ", ";
      made += kCommands[i].name;
    }
    return made;
  }();
  return list;
}

bool takes(const std::vector<OptionSpec>& entries, const std::string& option) {
  for (const OptionSpec& entry : entries) {
    if (option == std::string("--") + entry.long_name ||
        (entry.short_name && option == std::string("-") + entry.short_name))
      return true;
  }
  return false;
}

// Whether a command other than command takes option ("--turn" or "-o").
bool other_command_takes(const std::string& option, const char* command) {
  for (const CommandRule& other : kCommands) {
    if (strcmp(other.name, command) != 0 && takes(command_spec(other).options, option))
      return true;
  }
  return false;
}

char lower(char c) { return static_cast<char>(tolower(static_cast<unsigned char>(c))); }

// A command whose name is a typing slip away from word: the nearest, when
// at most one edit in three letters of the command's name.
const CommandRule* near_command(const std::string& word) {
  const CommandRule* nearest = nullptr;
  size_t nearest_distance = 0;
  for (const CommandRule& rule : kCommands) {
    size_t distance = edit_distance(word, rule.name);
    if (distance * 3 <= strlen(rule.name) && (!nearest || distance < nearest_distance)) {
      nearest = &rule;
      nearest_distance = distance;
    }
  }
  return nearest;
}

// No command: only help and version can make the line good.
ParseResult walk_top(int argc, char** argv, std::string* error) {
  // The first word is taken before the walk reorders the line.
  std::string first = argc >= 2 ? argv[1] : "";
  std::vector<const char*> words;
  std::string ignored;
  PlanetviewOptions unused;
  ParseResult result = parse_table(argc, argv, kTopTable, &unused, &words, &ignored);
  if (result == ParseResult::kHelp || result == ParseResult::kVersion)
    return result;
  if (argc < 2) {
    *error = "no command given (" + command_list() + ")";
  } else if (first.size() > 1 && first[0] == '-') {
    *error = "the command comes first (" + command_list() + "), not " + quote_word(first);
  } else if (const CommandRule* near = near_command(first)) {
    *error = "unknown command " + quote_word(first) + "; did you mean " + quote_word(near->name) + "?";
  } else {
    *error = "unknown command " + quote_word(first) + " (" + command_list() + ")";
  }
  return ParseResult::kUsageError;
}

// Fills the files named on the line into options.
bool take_files(const CommandRule& rule, const std::vector<const char*>& files, PlanetviewOptions* options,
                std::string* error) {
  if (static_cast<int>(files.size()) > rule.max_files) {
    *error = std::string("too many files for ") + rule.name + ": " + quote_word(files.back());
    return false;
  }
  for (const char* file : files) {
    if (*file == '\0') {
      *error = "an empty file name";
      return false;
    }
  }
  if (rule.command == PlanetviewCommand::kDump) {
    if (!files.empty())
      options->gush_path = files[0];
    return true;
  }
  if (rule.command == PlanetviewCommand::kImport) {
    if (files.empty()) {
      *error = "import needs a picture (planetview import PICTURE.png)";
      return false;
    }
    options->picture_path = files[0];
    return true;
  }
  if (files.size() >= 1)
    options->map_path = files[0];
  if (files.size() >= 2)
    options->gush_path = files[1];
  if (files.size() == 2 && options->map_path == kStandardStream && options->gush_path == kStandardStream) {
    *error = "'-' stands for standard input, which can feed only one of the two files";
    return false;
  }
  return true;
}

}  // namespace

bool picture_name_fits(const std::string& path, const char* extension) {
  if (path == kStandardStream)
    return true;
  size_t name_start = path.rfind('/');
  name_start = name_start == std::string::npos ? 0 : name_start + 1;
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot <= name_start)
    return true;
  std::string given = path.substr(dot);
  if (given.size() != strlen(extension))
    return false;
  for (size_t i = 0; i < given.size(); ++i) {
    if (lower(given[i]) != extension[i])
      return false;
  }
  return true;
}

ParseResult parse_planetview_options(int argc, char** argv, PlanetviewOptions* options, std::string* error) {
  const CommandRule* rule = argc >= 2 ? find_command(argv[1]) : nullptr;
  if (!rule)
    return walk_top(argc, argv, error);
  options->command_given = true;
  options->command = rule->command;

  // The command word stands where getopt_long expects the program's name.
  std::vector<const char*> files;
  std::string unknown;
  ParseResult result = rule->parse
                           ? rule->parse(argc - 1, argv + 1, options, error, &unknown)
                           : parse_table(argc - 1, argv + 1, rule->table, options, &files, error, &unknown);
  if (result == ParseResult::kUsageError && !unknown.empty() && other_command_takes(unknown, rule->name))
    *error = quote_word(unknown) + " is not an option of " + rule->name;
  if (result != ParseResult::kRun || rule->parse)
    return result;
  if (!take_files(*rule, files, options, error))
    return ParseResult::kUsageError;
  if (!check_planet_source(*rule, files, *options, error))
    return ParseResult::kUsageError;
  if (rule->extension) {
    if (options->output_path.empty()) {
      *error = std::string(rule->name) + " needs an output file (-o FILE" + rule->extension + ")";
      return ParseResult::kUsageError;
    }
    if (!picture_name_fits(options->output_path, rule->extension)) {
      *error = std::string(rule->name) + " writes " + rule->format + ": " + quote_word(options->output_path) +
               " should end in " + rule->extension;
      return ParseResult::kUsageError;
    }
  }
  return ParseResult::kRun;
}

CommandSpec planetview_top_command() {
  static const std::string summary = [] {
    std::string made =
        "Shows a planet map file and a gush as pictures, or describes a gush, or\n"
        "shows a planet live in a window while its seed and view are chosen, or\n"
        "makes a map file from a picture.\n"
        "\n"
        "Commands:\n";
    size_t width = 0;
    for (const CommandRule& rule : kCommands)
      width = std::max(width, strlen(rule.name));
    for (const CommandRule& rule : kCommands)
      made +=
          "  " + std::string(rule.name) + std::string(width + 1 - strlen(rule.name), ' ') + rule.brief + "\n";
    return made;
  }();
  return {.program = kProgramName,
          .usage = "planetview COMMAND [FILES] [OPTIONS]",
          .summary = summary.c_str(),
          .options = specs_of(kTopTable),
          .details =
              "Run 'planetview COMMAND --help' for the files and options of a command.\n"
              "\n"
              "Exit status: 0 done, 1 an input that cannot be read or an output that cannot\n"
              "be written (for live also: no display), 2 a bad command line.\n"};
}

std::vector<CommandSpec> planetview_commands() {
  std::vector<CommandSpec> commands;
  for (const CommandRule& rule : kCommands)
    commands.push_back(command_spec(rule));
  return commands;
}

std::string planetview_help(const PlanetviewOptions& options) {
  if (options.command_given) {
    for (const CommandRule& rule : kCommands) {
      if (rule.command == options.command)
        return help_text(command_spec(rule));
    }
  }
  return help_text(planetview_top_command());
}

std::string planetview_help_command(const PlanetviewOptions& options) {
  if (options.command_given) {
    for (const CommandRule& rule : kCommands) {
      if (rule.command == options.command)
        return std::string(kProgramName) + " " + rule.name;
    }
  }
  return kProgramName;
}
