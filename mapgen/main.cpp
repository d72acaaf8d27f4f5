#include <cstdio>
#include <string>

#include "common/console.h"
#include "common/options.h"
#include "mapgen/fracture.h"
#include "mapgen/map_maker.h"
#include "mapgen/options.h"
#include "mapgen/rescale.h"

namespace {

constexpr const char* kProgram = "mapgen";
constexpr int kCannotWriteStatus = 1;

}  // namespace

int main(int argc, char** argv) {
  // The map is the product; a reader of the console lines that goes away
  // must not take it down half made.
  ignore_broken_pipes();
  MapgenOptions options;
  std::string error;
  switch (parse_mapgen_options(argc, argv, &options, &error)) {
    case ParseStatus::kError:
      fputs(usage_error_text(kProgram, error).c_str(), stderr);
      return kUsageStatus;
    case ParseStatus::kHelp:
      console_print("%s", mapgen_help_text());
      return finish_product_output(kProgram, 0);
    case ParseStatus::kVersion:
      console_print("%s", version_text(kProgram).c_str());
      return finish_product_output(kProgram, 0);
    case ParseStatus::kRun:
      break;
  }

  set_console_quiet(options.quiet);
  uint16_t seed = options.seed_given ? options.seed : clock_seed();
  if (options.verbose)
    fprintf(stderr, "%s: seed %u\n", kProgram, static_cast<unsigned>(seed));

  int16_t base_level = run_fractures(seed);
  if (!make_map_file(base_level, options.output.c_str(), &error)) {
    console_release();
    finish_console_lines(kProgram);
    fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return kCannotWriteStatus;
  }
  finish_console_lines(kProgram);
  return 0;
}
