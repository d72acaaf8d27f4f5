#include "planetview/options.h"

#include <cstring>
#include <vector>

#include "common/options.h"

namespace {

struct CommandRule {
  const char* name;
  PlanetviewCommand command;
  int max_files;
  bool needs_output;
};

constexpr CommandRule kCommands[] = {
    {"map", PlanetviewCommand::kMap, 1, true},
    {"disc", PlanetviewCommand::kDisc, 2, true},
    {"spin", PlanetviewCommand::kSpin, 2, true},
    {"dump", PlanetviewCommand::kDump, 1, false},
};

constexpr unsigned command_bit(PlanetviewCommand command) {
  return 1u << static_cast<unsigned>(command);
}
constexpr unsigned kPictures = command_bit(PlanetviewCommand::kMap) |
                               command_bit(PlanetviewCommand::kDisc) |
                               command_bit(PlanetviewCommand::kSpin);

struct NumberOption {
  const char* name;
  unsigned commands;  // bits of the commands that take it
  int min;
  int max;
  int step;  // the value must be a multiple of it
  int PlanetviewOptions::*field;
};

constexpr NumberOption kNumberOptions[] = {
    {"scale", kPictures, kMinScale, kMaxScale, 1, &PlanetviewOptions::scale},
    {"turn", command_bit(PlanetviewCommand::kDisc), 0, kMaxTurn, 1, &PlanetviewOptions::turn},
    {"frames", command_bit(PlanetviewCommand::kSpin), kMinFrames, kMaxFrames, 1,
     &PlanetviewOptions::frames},
    {"delay", command_bit(PlanetviewCommand::kSpin), kMinDelayMs, kMaxDelayMs,
     kMillisecondsPerTick, &PlanetviewOptions::delay_ms},
};

const CommandRule* find_command(const char* name) {
  for (const CommandRule& rule : kCommands) {
    if (strcmp(rule.name, name) == 0)
      return &rule;
  }
  return nullptr;
}

std::string not_an_option_of(const char* option, const CommandRule& rule) {
  return quote_word(option) + " is not an option of " + rule.name;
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

enum class Taken { kNo, kYes, kBad };

// Matches argv[*index] against the options that take a value and stores the
// value. kBad (with error filled) when the option does not belong to the
// command, lacks its value or has a bad one.
Taken take_value(int argc, char** argv, int* index, const CommandRule& rule,
                        PlanetviewOptions* options, std::string* error) {
  const char* arg = argv[*index];
  const char* value = nullptr;
  OptionMatch match = match_value_option(argc, argv, index, "output", 'o', &value);
  if (match == OptionMatch::kYes) {
    if (!rule.needs_output) {
      *error = not_an_option_of(arg, rule);
      return Taken::kBad;
    }
    if (*value == '\0') {
      *error = quote_word(arg) + " needs a file name";
      return Taken::kBad;
    }
    options->output_path = value;
    return Taken::kYes;
  }
  if (match == OptionMatch::kMissingValue) {
    *error = quote_word(arg) + " needs a file name";
    return Taken::kBad;
  }
  for (const NumberOption& option : kNumberOptions) {
    match = match_value_option(argc, argv, index, option.name, 0, &value);
    if (match == OptionMatch::kNo)
      continue;
    if (!(option.commands & command_bit(rule.command))) {
      *error = not_an_option_of(arg, rule);
      return Taken::kBad;
    }
    if (match == OptionMatch::kMissingValue) {
      *error = quote_word(arg) + " needs a value";
      return Taken::kBad;
    }
    if (!parse_number(option, value, &(options->*option.field), error))
      return Taken::kBad;
    return Taken::kYes;
  }
  return Taken::kNo;
}

bool is_option(const char* arg) { return arg[0] == '-' && arg[1] != '\0'; }

}  // namespace

ParseStatus parse_planetview_options(int argc, char** argv, PlanetviewOptions* options,
                                     std::string* error) {
  // Help and the version win over everything else on the line, as long as
  // they stand before a "--".
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0)
      break;
    if (match_flag(argv[i], "help", 'h'))
      return ParseStatus::kHelp;
    if (match_flag(argv[i], "version", 0))
      return ParseStatus::kVersion;
  }

  if (argc < 2) {
    *error = "no command given (map, disc, spin or dump)";
    return ParseStatus::kUsageError;
  }
  const CommandRule* rule = find_command(argv[1]);
  if (!rule) {
    if (is_option(argv[1]))
      *error = "the command comes first (map, disc, spin or dump), not " + quote_word(argv[1]);
    else
      *error = "unknown command " + quote_word(argv[1]) + " (map, disc, spin or dump)";
    return ParseStatus::kUsageError;
  }
  options->command = rule->command;

  std::vector<const char*> files;
  bool options_ended = false;
  for (int i = 2; i < argc; ++i) {
    const char* arg = argv[i];
    if (!options_ended && strcmp(arg, "--") == 0) {
      options_ended = true;
      continue;
    }
    if (options_ended || !is_option(arg)) {
      files.push_back(arg);
      continue;
    }
    if (match_flag(arg, "code", 0)) {
      if (rule->command != PlanetviewCommand::kDump) {
        *error = not_an_option_of(arg, *rule);
        return ParseStatus::kUsageError;
      }
      options->code = true;
      continue;
    }
    Taken taken = take_value(argc, argv, &i, *rule, options, error);
    if (taken == Taken::kBad)
      return ParseStatus::kUsageError;
    if (taken == Taken::kNo) {
      *error = "unknown option " + quote_word(arg);
      return ParseStatus::kUsageError;
    }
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
  if (rule->needs_output && options->output_path.empty()) {
    *error = std::string(rule->name) + " needs an output file (-o FILE)";
    return ParseStatus::kUsageError;
  }
  return ParseStatus::kRun;
}

std::string planetview_help() {
  return std::string(
             "Usage: planetview COMMAND [FILES] [OPTIONS]\n"
             "Shows a planet map file and a gush as pictures, or describes a gush.\n"
             "\n"
             "  planetview map [TALU.DAT] -o FILE.png [--scale N]\n"
             "      the map as a 256 x 128 picture, north at the top\n"
             "  planetview disc [TALU.DAT] [GUSH.DAT] -o FILE.png [--turn N] [--scale N]\n"
             "      the planet as the display draws it, turned by N columns (0..255, default 0)\n"
             "  planetview spin [TALU.DAT] [GUSH.DAT] -o FILE.gif [--frames N] [--delay MS]\n"
             "                  [--scale N]\n"
             "      one whole turn as a GIF that loops forever: N frames (1..256, default ") +
         std::to_string(kDefaultFrames) + "),\n"
         "      MS milliseconds each (10..10000 in steps of 10, default " +
         std::to_string(kDefaultDelayMs) +
         ")\n"
         "  planetview dump [GUSH.DAT] [--code]\n"
         "      radius, entries and what each plane code holds; --code lists every\n"
         "      instruction with its offset\n"
         "\n"
         "Files default to TALU.DAT and GUSH.DAT in the current folder. --scale N\n"
         "(1..8, default 1) draws every pixel as an N x N square.\n"
         "\n"
         "  -o, --output FILE  the picture to write (replaced whole, or left as it was)\n"
         "  -h, --help         show this text\n"
         "      --version      show the version\n"
         "\n"
         "Exit status: 0 done, 1 an input that cannot be read or an output that cannot\n"
         "be written, 2 a bad command line.\n";
}
