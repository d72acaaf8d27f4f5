#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "common/console.h"
#include "common/file.h"
#include "common/options.h"
#include "mapgen/fracture.h"
#include "mapgen/options.h"
#include "mapgen/rescale.h"

namespace {

constexpr const char* kProgram = "mapgen";
constexpr int kCannotWriteStatus = 1;

// Runs started at clock readings whose seconds agree in their low 16 bits
// make the same map.
uint16_t clock_seed() { return static_cast<uint16_t>(time(nullptr) & 0xFFFF); }

}  // namespace

int main(int argc, char** argv) {
  MapgenOptions options;
  std::string error;
  switch (parse_mapgen_options(argc, argv, &options, &error)) {
    case ParseStatus::kError:
      fputs(usage_error_line(kProgram, error).c_str(), stderr);
      return kUsageStatus;
    case ParseStatus::kHelp:
      fputs(mapgen_help_text(), stdout);
      return 0;
    case ParseStatus::kVersion:
      printf("%s %s\n", kProgram, PLANET_VERSION);
      return 0;
    case ParseStatus::kRun:
      break;
  }

  set_console_quiet(options.quiet);
  uint16_t seed = options.seed_given ? options.seed : clock_seed();
  if (options.verbose)
    fprintf(stderr, "%s: seed %u\n", kProgram, static_cast<unsigned>(seed));

  int16_t base_level = run_fractures(seed);
  if (!make_map_file(base_level, options.output.c_str())) {
    fflush(stdout);
    fprintf(stderr, "%s: %s: %s\n", kProgram, options.output.c_str(), strerror(file_error));
    return kCannotWriteStatus;
  }
  return 0;
}
