#include <cstdio>
#include <string>

#include "common/console.h"
#include "common/options.h"
#include "planetview/commands.h"
#include "planetview/options.h"

int main(int argc, char** argv) {
  PlanetviewOptions options;
  std::string error;
  switch (parse_planetview_options(argc, argv, &options, &error)) {
    case ParseStatus::kHelp:
      console_print("%s", planetview_help().c_str());
      return kDoneStatus;
    case ParseStatus::kVersion:
      console_print("%s %s\n", kProgramName, PLANET_VERSION);
      return kDoneStatus;
    case ParseStatus::kUsageError:
      fputs(usage_error_line(kProgramName, error).c_str(), stderr);
      return kUsageStatus;
    case ParseStatus::kRun:
      break;
  }
  int status = run_planetview(options, &error);
  if (status != kDoneStatus)
    fprintf(stderr, "%s: %s\n", kProgramName, error.c_str());
  return status;
}
