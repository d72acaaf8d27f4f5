#include <cstdio>
#include <string>

#include "common/console.h"
#include "common/exit_status.h"
#include "common/options.h"
#include "mapgen/fracture.h"
#include "mapgen/map_maker.h"
#include "mapgen/map_writer.h"
#include "mapgen/options.h"

namespace {

constexpr const char* kProgram = "mapgen";

}  // namespace

int main(int argc, char** argv) {
  end_runs_out_of_memory(kProgram);
  // The map is the product; a reader of the console lines that goes away
  // must not take it down half made.
  ignore_broken_pipes();
  MapgenOptions options;
  std::string error;
#ifdef _WIN32
  take_slash_question_as_help(argc, argv);
#endif
  ParseResult parsed = parse_mapgen_options(argc, argv, &options, &error);
  if (parsed != ParseResult::kRun)
    return finish_parse(kProgram, parsed, help_text(mapgen_command()), error);

  set_console_quiet(options.quiet);
  uint16_t seed = options.seed_given ? options.seed : clock_seed();
  if (options.verbose)
    fprintf(stderr, "%s: seed %u\n", kProgram, static_cast<unsigned>(seed));

  int16_t base_level = run_fractures(seed);
  if (!make_map_file(base_level, options.output.c_str(), &error))
    return end_failed_run(kProgram, error);
  finish_console_lines(kProgram);
  return kDoneStatus;
}
