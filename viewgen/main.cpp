#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/console.h"
#include "common/exit_status.h"
#include "common/options.h"
#include "viewgen/dialogue.h"
#include "viewgen/fit.h"
#include "viewgen/gush_writer.h"
#include "viewgen/options.h"
#include "viewgen/sampling.h"

namespace {

constexpr const char* kProgram = "viewgen";

PixelTable table;

// A terminal ends each answer's line with the Enter typed; answers from a
// pipe or a file do not, so the last prompt's line is ended once the run is
// over, and the shell's prompt starts on a line of its own.
void end_prompt_line() {
  if (console_line_open() && !isatty(fileno(stdin)))
    console_end_line();
}

// The tilt and turn given or asked for, and the largest radius the fit
// allows, with the fit's line and the echo; false, with error saying the rate
// no radius reaches, when there is none.
bool read_fitted_view(const ViewgenOptions& options, ViewParameters* view, std::string* error) {
  ViewPresets presets = options.presets;
  presets.radius = {true, kDefaultRadius};
  int radius = 0, phi = 0, theta = 0;
  if (!ask_view_values(stdin, presets, &radius, &phi, &theta, error))
    return false;
  *view = settle_view_parameters(radius, phi, theta);
  Fit fit = fit_radius(view->phi, view->theta, options.fit_target);
  if (!fit.reached) {
    *error = describe_fit(options.fit_target, fit);
    return false;
  }
  view->radius = static_cast<int16_t>(fit.radius);
  console_print("\n%s\n", describe_fit(options.fit_target, fit).c_str());
  echo_view_parameters(*view);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Memory short anywhere ends the run as a gush buffer that cannot be had
  // does: the console's error line, status 1.
  end_runs_out_of_memory(kProgram, "ERROR: Run out of memory\n");
  // The gush is the product; a reader of the console lines that goes away
  // must not take it down half made.
  ignore_broken_pipes();
  ViewgenOptions options;
  std::string error;
#ifdef _WIN32
  take_slash_question_as_help(argc, argv);
#endif
  ParseResult parsed = parse_viewgen_options(argc, argv, &options, &error);
  if (parsed != ParseResult::kRun)
    return finish_parse(kProgram, parsed, help_text(viewgen_command()), error);

  set_console_quiet(options.quiet);
  ViewParameters view;
  bool read = options.fit ? read_fitted_view(options, &view, &error)
                          : read_view_parameters(stdin, options.presets, &view, &error);
  if (!read) {
    console_release();
    end_prompt_line();
    return end_failed_run(kProgram, error);
  }
  sample_sphere(view.radius, view.phi, view.theta, &table);
  CompileResult result = compile_gush(view.radius, table, options.output.c_str(), malloc, &error);
  if (result != CompileResult::kSaved)
    console_release();
  end_prompt_line();
  // The console words a gush buffer that cannot be had; a gush too large for
  // the display is the user's choice of radius, told on the console, and no
  // failure of the run.
  if (result == CompileResult::kCannotSave)
    return end_failed_run(kProgram, error);
  if (result == CompileResult::kOutOfMemory)
    return end_failed_run(kProgram, "");
  finish_console_lines(kProgram);
  return kDoneStatus;
}
