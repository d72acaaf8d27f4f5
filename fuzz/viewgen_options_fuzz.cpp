// The view compiler's command line: any words, split from the input at NUL.
// Values given on the line must settle into range without a prompt; a
// second parse of the same words ends the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_util.h"
#include "gush/format.h"
#include "testing/argv.h"
#include "testing/console_capture.h"
#include "viewgen/dialogue.h"
#include "viewgen/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CommandLine args = CommandLine::from_bytes("viewgen", data, size);
  ViewgenOptions options;
  std::string error;
  ParseResult status = parse_viewgen_options(args.argc(), args.argv(), &options, &error);
  if (status == ParseResult::kUsageError)
    FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
  // getopt_long keeps state between calls; the parser must start afresh.
  CommandLine again = CommandLine::from_bytes("viewgen", data, size);
  ViewgenOptions second;
  std::string second_error;
  FUZZ_CHECK(parse_viewgen_options(again.argc(), again.argv(), &second, &second_error) == status);
  FUZZ_CHECK(second_error == error && second.output == options.output &&
             second.presets.radius.value == options.presets.radius.value);
  if (status != ParseResult::kRun)
    return 0;
  FUZZ_CHECK(!options.output.empty());
  const ViewPresets& presets = options.presets;
  if (!(presets.radius.given && presets.phi.given && presets.theta.given))
    return 0;
  ConsoleCapture console;
  FILE* no_input = fopen("/dev/null", "r");
  FUZZ_CHECK(no_input != nullptr);
  ViewParameters view{};
  bool read = read_view_parameters(no_input, presets, &view, &error);
  fclose(no_input);
  FUZZ_CHECK(read);
  FUZZ_CHECK(view.radius >= kMinRadius && view.radius <= kMaxRadius && view.radius % 4 == 0);
  FUZZ_CHECK(view.phi > -kAnglePeriod && view.phi < kAnglePeriod);
  FUZZ_CHECK(view.theta > -kAnglePeriod && view.theta < kAnglePeriod);
  return 0;
}
