#include "mapgen/options.h"

#include "common/options.h"
#include "mapgen/rescale.h"

namespace {

constexpr long long kSeedMax = UINT16_MAX;

}  // namespace

ParseStatus parse_mapgen_options(int argc, char** argv, MapgenOptions* options, std::string* error) {
  *options = MapgenOptions();
  options->output = kMapFileName;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* value = nullptr;
    if (match_flag(arg, "help", 0))
      return ParseStatus::kHelp;
    if (match_flag(arg, "version", 0))
      return ParseStatus::kVersion;
    if (match_flag(arg, "quiet", 'q')) {
      options->quiet = true;
      continue;
    }
    if (match_flag(arg, "verbose", 'v')) {
      options->verbose = true;
      continue;
    }
    OptionMatch match = match_value_option(argc, argv, &i, "seed", 0, &value);
    if (match == OptionMatch::kMissingValue) {
      *error = "--seed needs a number 0..65535";
      return ParseStatus::kError;
    }
    if (match == OptionMatch::kYes) {
      long long seed = 0;
      if (!parse_integer(value, 0, kSeedMax, &seed)) {
        *error = "bad seed " + quote_word(value) + ": it must be a number 0..65535";
        return ParseStatus::kError;
      }
      options->seed_given = true;
      options->seed = static_cast<uint16_t>(seed);
      continue;
    }
    match = match_output_option(argc, argv, &i, &options->output, error);
    if (match == OptionMatch::kMissingValue)
      return ParseStatus::kError;
    if (match == OptionMatch::kYes)
      continue;
    *error = unknown_word_error(arg);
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
         "  -q, --quiet        leave out the progress lines\n"
         "  -v, --verbose      report the seed used on standard error\n"
         "      --help         show this help and exit\n"
         "      --version      show the version and exit\n"
         "\n"
         "Exit status: 0 when the map was written, 1 when the file could not be\n"
         "written (the old file is left as it was), 2 for a bad command line.\n";
}
