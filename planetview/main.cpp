#include <cstdio>
#include <string>

#include "common/console.h"
#include "common/options.h"
#include "planetview/commands.h"
#include "planetview/live_window.h"
#include "planetview/options.h"

int main(int argc, char** argv) {
  // Standard output may be the product; a reader that goes away is a failed
  // write, reported like any other.
  ignore_broken_pipes();
  PlanetviewOptions options;
  std::string error;
  ParseResult parsed = parse_planetview_options(argc, argv, &options, &error);
  if (parsed != ParseResult::kRun)
    return finish_parse(kProgramName, parsed, planetview_help(options), error);
  if (options.command == PlanetviewCommand::kLive) {
    // The window's lines are printed as they come, each a whole line.
    int status = run_live(options.live, &error);
    if (status != kDoneStatus)
      fprintf(stderr, "%s: %s\n", kProgramName, error.c_str());
    return status;
  }
  set_console_quiet(options.quiet);
  int status = run_planetview(options, &error);
  if (status != kDoneStatus) {
    console_release();
    console_finish(true);
    fprintf(stderr, "%s: %s\n", kProgramName, error.c_str());
    return status;
  }
  // A picture written to a file is the product and its line only says so,
  // as with the other two tools; a dump or a picture on "-" is standard output.
  if (options.command != PlanetviewCommand::kDump && options.output_path != kStandardStream) {
    finish_console_lines(kProgramName);
    return status;
  }
  return finish_product_output(kProgramName, status);
}
