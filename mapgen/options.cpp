#include "mapgen/options.h"

#include <vector>

#include "common/map_file.h"

namespace {

using Row = OptionRow<MapgenOptions>;

const std::vector<Row> kTable = {
    {.entry = kSeedOption, .number16 = &MapgenOptions::seed, .given = &MapgenOptions::seed_given},
    {.entry = {.long_name = "output",
               .short_name = 'o',
               .kind = OptionKind::kFileName,
               .value_name = "FILE",
               .help = "write the map to FILE instead of TALU.DAT",
               .dash_refused = "standard output carries the console lines"},
     .text = &MapgenOptions::output},
    {.entry = {.long_name = "quiet",
               .short_name = 'q',
               .help = "print nothing on standard output, unless the map cannot be written"},
     .flag = &MapgenOptions::quiet},
    {.entry = {.long_name = "verbose", .short_name = 'v', .help = "report the seed used on standard error"},
     .flag = &MapgenOptions::verbose},
    {.entry = {.long_name = "help",
               .short_name = 'h',
               .kind = OptionKind::kHelp,
               .help = "show this help and exit"}},
    {.entry = {.long_name = "version", .kind = OptionKind::kVersion, .help = "show the version and exit"}},
};

}  // namespace

ParseResult parse_mapgen_options(int argc, char** argv, MapgenOptions* options, std::string* error) {
  *options = MapgenOptions();
  options->output = kMapFileName;
  std::vector<const char*> words;
  ParseResult result = parse_table(argc, argv, kTable, options, &words, error);
  if (result == ParseResult::kRun && !words.empty()) {
    *error = "unexpected argument " + quote_word(words[0]);
    return ParseResult::kUsageError;
  }
  return result;
}

CommandSpec mapgen_command() {
  return {
      .program = "mapgen",
      .usage = "mapgen [OPTION]...",
      .summary =
          "Strikes 8000 random faults into a planet's height grid and writes the\n"
          "planet map, 128 rows of 256 height classes 1..80, as TALU.DAT.\n",
      .options = specs_of(kTable),
      .details =
          "Exit status: 0 when the map was written, also when standard output was\n"
          "lost on the way; 1 when the file could not be written (the old file is\n"
          "left as it was) or the help could not be shown; 2 for a bad command line.\n",
  };
}
