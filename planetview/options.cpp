#include "planetview/options.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "common/options.h"

namespace {

enum OptionId { kOutput, kQuiet, kScale, kTurn, kFrames, kDelay, kCode, kCycles, kHelp, kVersion };

const OptionSpec kHelpOption = {"help", 'h', kHelp, nullptr};
const OptionSpec kVersionOption = {"version", 0, kVersion, nullptr};
const OptionSpec kOutputOption = {"output", 'o', kOutput, "a file name"};
const OptionSpec kQuietOption = {"quiet", 'q', kQuiet, nullptr};
const OptionSpec kScaleOption = {"scale", 0, kScale, "a number"};
const OptionSpec kTurnOption = {"turn", 0, kTurn, "a number"};
const OptionSpec kFramesOption = {"frames", 0, kFrames, "a number"};
const OptionSpec kDelayOption = {"delay", 0, kDelay, "a number"};
const OptionSpec kCodeOption = {"code", 0, kCode, nullptr};
const OptionSpec kCyclesOption = {"cycles", 0, kCycles, nullptr};

// Each command with its own option table; a new command is one more row and
// its options' cases in take_option.
struct CommandRule {
  const char* name;
  PlanetviewCommand command;
  int max_files;
  const char* extension;  // of the picture it writes; nullptr for none
  const char* format;
  std::vector<OptionSpec> options;
};

const CommandRule kCommands[] = {
    {"map", PlanetviewCommand::kMap, 1, ".png", "a PNG picture",
     {kOutputOption, kQuietOption, kScaleOption, kHelpOption, kVersionOption}},
    {"disc", PlanetviewCommand::kDisc, 2, ".png", "a PNG picture",
     {kOutputOption, kQuietOption, kScaleOption, kTurnOption, kHelpOption, kVersionOption}},
    {"spin", PlanetviewCommand::kSpin, 2, ".gif", "a GIF animation",
     {kOutputOption, kQuietOption, kScaleOption, kFramesOption, kDelayOption, kHelpOption, kVersionOption}},
    {"dump", PlanetviewCommand::kDump, 1, nullptr, nullptr, {kCodeOption, kCyclesOption, kHelpOption, kVersionOption}},
};

constexpr const char* kLiveCommand = "live";

// The options before any command.
const std::vector<OptionSpec> kTopOptions = {kHelpOption, kVersionOption};

struct NumberOption {
  int id;
  const char* name;
  int min;
  int max;
  int step;  // the value must be a multiple of it
  int PlanetviewOptions::*field;
};

constexpr NumberOption kNumberOptions[] = {
    {kScale, "scale", kMinScale, kMaxScale, 1, &PlanetviewOptions::scale},
    {kTurn, "turn", 0, kMaxTurn, 1, &PlanetviewOptions::turn},
    {kFrames, "frames", kMinFrames, kMaxFrames, 1, &PlanetviewOptions::frames},
    {kDelay, "delay", kMinDelayMs, kMaxDelayMs, kMillisecondsPerTick, &PlanetviewOptions::delay_ms},
};

const CommandRule* find_command(const char* name) {
  for (const CommandRule& rule : kCommands) {
    if (strcmp(rule.name, name) == 0)
      return &rule;
  }
  return nullptr;
}

bool takes(const std::vector<OptionSpec>& table, const std::string& option) {
  for (const OptionSpec& entry : table) {
    if (option == std::string("--") + entry.long_name ||
        (entry.short_name && option == std::string("-") + entry.short_name))
      return true;
  }
  return false;
}

// The command, other than command, that takes option ("--turn" or "-o").
const char* command_taking(const std::string& option, const char* command) {
  for (const CommandRule& other : kCommands) {
    if (strcmp(other.name, command) != 0 && takes(other.options, option))
      return other.name;
  }
  if (strcmp(command, kLiveCommand) != 0 && takes(live_option_specs(), option))
    return kLiveCommand;
  return nullptr;
}

// Live walks its own table (live_options.h).
ParseStatus parse_live(int argc, char** argv, PlanetviewOptions* options, std::string* error) {
  options->command = PlanetviewCommand::kLive;
  std::string unknown;
  switch (parse_live_options(argc - 1, argv + 1, &options->live, error, &unknown)) {
    case WalkResult::kHelp: return ParseStatus::kHelp;
    case WalkResult::kVersion: return ParseStatus::kVersion;
    case WalkResult::kError:
      if (!unknown.empty() && command_taking(unknown, kLiveCommand))
        *error = quote_word(unknown) + " is not an option of " + kLiveCommand;
      return ParseStatus::kUsageError;
    case WalkResult::kRun: break;
  }
  return ParseStatus::kRun;
}

bool parse_number(const NumberOption& option, const char* text, int* value, std::string* error) {
  long long parsed = 0;
  if (!parse_integer(text, option.min, option.max, &parsed) || parsed % option.step != 0) {
    *error = std::string("--") + option.name + " takes a whole number from " +
             std::to_string(option.min) + " to " + std::to_string(option.max);
    if (option.step != 1)
      *error += " in steps of " + std::to_string(option.step);
    *error += ", not " + quote_word(text);
    return false;
  }
  *value = static_cast<int>(parsed);
  return true;
}

bool take_option(void* context, int id, const char* value, std::string* error) {
  auto* options = static_cast<PlanetviewOptions*>(context);
  switch (id) {
    case kOutput:
      if (*value == '\0') {
        *error = "the output file name is empty";
        return false;
      }
      options->output_path = value;
      return true;
    case kQuiet:
      options->quiet = true;
      return true;
    case kCode:
      options->code = true;
      return true;
    case kCycles:
      options->cycles = true;
      return true;
  }
  for (const NumberOption& option : kNumberOptions) {
    if (option.id == id)
      return parse_number(option, value, &(options->*option.field), error);
  }
  return true;
}

char lower(char c) { return static_cast<char>(tolower(static_cast<unsigned char>(c))); }

// Whether path may hold the picture: "-", no extension, or the format's own
// in any case. A leading dot starts a hidden name, not an extension.
bool extension_fits(const std::string& path, const char* extension) {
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

ParseStatus walk_top(int argc, char** argv, std::string* error) {
  std::vector<const char*> words;
  std::string ignored;
  switch (walk_options(argc, argv, kTopOptions, kHelp, kVersion, take_option, nullptr, &words, &ignored)) {
    case WalkResult::kHelp: return ParseStatus::kHelp;
    case WalkResult::kVersion: return ParseStatus::kVersion;
    default: break;
  }
  if (argc < 2)
    *error = "no command given (map, disc, spin, dump or live)";
  else if (argv[1][0] == '-' && argv[1][1] != '\0')
    *error = "the command comes first (map, disc, spin, dump or live), not " + quote_word(argv[1]);
  else
    *error = "unknown command " + quote_word(argv[1]) + " (map, disc, spin, dump or live)";
  return ParseStatus::kUsageError;
}

}  // namespace

ParseStatus parse_planetview_options(int argc, char** argv, PlanetviewOptions* options,
                                     std::string* error) {
  if (argc >= 2 && strcmp(argv[1], kLiveCommand) == 0)
    return parse_live(argc, argv, options, error);
  const CommandRule* rule = argc >= 2 ? find_command(argv[1]) : nullptr;
  if (!rule)
    return walk_top(argc, argv, error);
  options->command = rule->command;

  // The command word stands where getopt_long expects the program's name.
  std::vector<const char*> files;
  std::string unknown;
  switch (walk_options(argc - 1, argv + 1, rule->options, kHelp, kVersion, take_option, options, &files, error,
                       &unknown)) {
    case WalkResult::kHelp: return ParseStatus::kHelp;
    case WalkResult::kVersion: return ParseStatus::kVersion;
    case WalkResult::kError:
      if (!unknown.empty() && command_taking(unknown, rule->name))
        *error = quote_word(unknown) + " is not an option of " + rule->name;
      return ParseStatus::kUsageError;
    case WalkResult::kRun: break;
  }

  if (static_cast<int>(files.size()) > rule->max_files) {
    *error = std::string("too many files for ") + rule->name + ": " + quote_word(files.back());
    return ParseStatus::kUsageError;
  }
  for (const char* file : files) {
    if (*file == '\0') {
      *error = "an empty file name";
      return ParseStatus::kUsageError;
    }
  }
  if (rule->command == PlanetviewCommand::kDump) {
    if (!files.empty())
      options->gush_path = files[0];
  } else {
    if (files.size() >= 1)
      options->map_path = files[0];
    if (files.size() >= 2)
      options->gush_path = files[1];
  }
  if (files.size() == 2 && options->map_path == kStandardStream && options->gush_path == kStandardStream) {
    *error = "'-' stands for standard input, which can feed only one of the two files";
    return ParseStatus::kUsageError;
  }
  if (rule->extension) {
    if (options->output_path.empty()) {
      *error = std::string(rule->name) + " needs an output file (-o FILE" + rule->extension + ")";
      return ParseStatus::kUsageError;
    }
    if (!extension_fits(options->output_path, rule->extension)) {
      *error = std::string(rule->name) + " writes " + rule->format + ": " + quote_word(options->output_path) +
               " should end in " + rule->extension;
      return ParseStatus::kUsageError;
    }
  }
  return ParseStatus::kRun;
}

std::string planetview_help() {
  return std::string(
             "Usage: planetview COMMAND [FILES] [OPTIONS]\n"
             "Shows a planet map file and a gush as pictures, or describes a gush, or\n"
             "shows a planet live in a window while its seed and view are chosen.\n"
             "\n"
             "  planetview map [TALU.DAT] -o FILE.png [--scale N] [-q]\n"
             "      the map as a 256 x 128 picture, north at the top\n"
             "  planetview disc [TALU.DAT] [GUSH.DAT] -o FILE.png [--turn N] [--scale N] [-q]\n"
             "      the planet as the display draws it, turned by N map columns\n"
             "      (0..255, default 0)\n"
             "  planetview spin [TALU.DAT] [GUSH.DAT] -o FILE.gif [--frames N] [--delay MS]\n"
             "                  [--scale N] [-q]\n"
             "      one whole turn as a GIF that loops forever: N frames (1..256, default ") +
         std::to_string(kDefaultFrames) + "),\n"
         "      MS milliseconds each (10..10000 in steps of 10, default " +
         std::to_string(kDefaultDelayMs) +
         ")\n"
         "  planetview dump [GUSH.DAT] [--code] [--cycles]\n"
         "      radius, entries and what each plane code holds; --code lists every\n"
         "      instruction with its offset; --cycles adds the estimated clocks and\n"
         "      frames a second on an 8088, an 8086 and an 80286\n" +
         live_help() +
         "\n"
         "Files default to TALU.DAT and GUSH.DAT in the current folder. --scale N\n"
         "(1..8, default 1) draws every pixel as an N x N square. An input file\n"
         "named - is read from standard input.\n"
         "\n"
         "  -o, --output FILE  the picture to write (replaced whole, or left as it was);\n"
         "                     its name ends in .png or .gif as the command draws, or\n"
         "                     has no extension; - writes it to standard output\n"
         "  -q, --quiet        print nothing when the picture is written\n"
         "  -h, --help         show this text\n"
         "      --version      show the version\n"
         "\n"
         "Exit status: 0 done, 1 an input that cannot be read or an output that cannot\n"
         "be written (for live also: no display), 2 a bad command line.\n";
}
