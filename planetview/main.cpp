#include <cstdio>
#include <string>

#include "common/console.h"
#include "common/exit_status.h"
#include "common/options.h"
#include "planetview/commands.h"
#include "planetview/live_window.h"
#include "planetview/options.h"

int main(int argc, char** argv) {
  end_runs_out_of_memory(kProgramName);
  // Standard output may be the product; a reader that goes away is a failed
  // write, reported like any other.
  ignore_broken_pipes();
  PlanetviewOptions options;
  std::string error;
  ParseResult parsed = parse_planetview_options(argc, argv, &options, &error);
  if (parsed != ParseResult::kRun)
    return finish_parse(kProgramName, parsed, planetview_help(options), error,
                        planetview_help_command(options));
  if (options.command == PlanetviewCommand::kLive) {
    // The window's lines are printed as they come, each a whole line.
    if (run_live(options.live, &error))
      return kDoneStatus;
    return end_failed_run(kProgramName, error);
  }
  set_console_quiet(options.quiet);
  if (!run_planetview(options, &error))
    return end_failed_run(kProgramName, error);
  // A picture written to a file is the product and its line only says so,
  // as with the other two tools; a dump or a picture on "-" is standard output.
  if (options.command != PlanetviewCommand::kDump && options.output_path != kStandardStream) {
    finish_console_lines(kProgramName);
    return kDoneStatus;
  }
  return finish_product_output(kProgramName, kDoneStatus);
}
