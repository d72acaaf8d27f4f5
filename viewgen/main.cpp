#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/console.h"
#include "common/options.h"
#include "viewgen/compile.h"
#include "viewgen/dialogue.h"
#include "viewgen/options.h"
#include "viewgen/sampling.h"

namespace {

constexpr const char* kProgram = "viewgen";
constexpr int kUnreadableStatus = 1;

PixelTable table;

}  // namespace

int main(int argc, char** argv) {
  ViewgenOptions options;
  std::string error;
  switch (parse_viewgen_options(argc, argv, &options, &error)) {
    case ViewgenStatus::kError:
      fputs(usage_error_line(kProgram, error).c_str(), stderr);
      return kUsageStatus;
    case ViewgenStatus::kHelp:
      fputs(viewgen_help_text(), stdout);
      return 0;
    case ViewgenStatus::kVersion:
      printf("%s %s\n", kProgram, PLANET_VERSION);
      return 0;
    case ViewgenStatus::kRun:
      break;
  }

  set_console_quiet(options.quiet);
  ViewParameters view;
  if (!read_view_parameters(stdin, options.presets, &view, &error)) {
    fflush(stdout);
    fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return kUnreadableStatus;
  }
  sample_sphere(view.radius, view.phi, view.theta, &table);
  return compile_gush(view.radius, table, options.output.c_str(), malloc);
}
