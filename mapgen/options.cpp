#include "mapgen/options.h"

#include <vector>

#include "common/map_file.h"
#include "common/options.h"

namespace {

constexpr long long kSeedMax = UINT16_MAX;

enum OptionId { kSeed, kOutput, kQuiet, kVerbose, kHelp, kVersion };

const std::vector<OptionSpec> kSpecs = {
    {"seed", 0, kSeed, "a number 0..65535"},
    {"output", 'o', kOutput, "a file name"},
    {"quiet", 'q', kQuiet, nullptr},
    {"verbose", 'v', kVerbose, nullptr},
    {"help", 'h', kHelp, nullptr},
    {"version", 0, kVersion, nullptr},
};

bool take_option(void* context, int id, const char* value, std::string* error) {
  auto* options = static_cast<MapgenOptions*>(context);
  switch (id) {
    case kSeed: {
      long long seed = 0;
      if (!parse_integer(value, 0, kSeedMax, &seed)) {
        *error = "bad seed " + quote_word(value) + ": it must be a number 0..65535";
        return false;
      }
      options->seed_given = true;
      options->seed = static_cast<uint16_t>(seed);
      return true;
    }
    case kOutput:
      return take_output_name(value, &options->output, error);
    case kQuiet:
      options->quiet = true;
      return true;
    case kVerbose:
      options->verbose = true;
      return true;
  }
  return true;
}

}  // namespace

ParseStatus parse_mapgen_options(int argc, char** argv, MapgenOptions* options, std::string* error) {
  *options = MapgenOptions();
  options->output = kMapFileName;
  std::vector<const char*> words;
  switch (walk_options(argc, argv, kSpecs, kHelp, kVersion, take_option, options, &words, error)) {
    case WalkResult::kHelp: return ParseStatus::kHelp;
    case WalkResult::kVersion: return ParseStatus::kVersion;
    case WalkResult::kError: return ParseStatus::kError;
    case WalkResult::kRun: break;
  }
  if (!words.empty()) {
    *error = "unexpected argument " + quote_word(words[0]);
    return ParseStatus::kError;
  }
  return ParseStatus::kRun;
}

const char* mapgen_help_text() {
  return "Usage: mapgen [OPTION]...\n"
         "Strikes 8000 random faults into a planet's height grid and writes the\n"
         "planet map, 128 rows of 256 height classes 1..80, as TALU.DAT.\n"
         "\n"
         "  --seed N           seed the random source with N (0..65535) instead of\n"
         "                     the low 16 bits of the clock's seconds\n"
         "  -o, --output FILE  write the map to FILE instead of TALU.DAT\n"
         "  -q, --quiet        print nothing when the map is written\n"
         "  -v, --verbose      report the seed used on standard error\n"
         "  -h, --help         show this help and exit\n"
         "      --version      show the version and exit\n"
         "\n"
         "Exit status: 0 when the map was written, also when standard output was\n"
         "lost on the way; 1 when the file could not be written (the old file is\n"
         "left as it was) or the help could not be shown; 2 for a bad command line.\n";
}
