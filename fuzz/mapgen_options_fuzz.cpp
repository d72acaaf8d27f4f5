// The map maker's command line: any words, split from the input at NUL,
// parsed twice in a row with the same outcome.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_util.h"
#include "mapgen/options.h"
#include "testing/argv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CommandLine args = CommandLine::from_bytes("mapgen", data, size);
  MapgenOptions options;
  std::string error;
  ParseResult result = parse_mapgen_options(args.argc(), args.argv(), &options, &error);
  if (result == ParseResult::kUsageError)
    FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
  if (result == ParseResult::kRun)
    FUZZ_CHECK(!options.output.empty() && options.output != "-");

  // getopt_long keeps state between calls; the parser must start afresh.
  CommandLine again = CommandLine::from_bytes("mapgen", data, size);
  MapgenOptions second;
  std::string second_error;
  FUZZ_CHECK(parse_mapgen_options(again.argc(), again.argv(), &second, &second_error) == result);
  FUZZ_CHECK(second_error == error && second.output == options.output && second.seed == options.seed &&
             second.quiet == options.quiet && second.verbose == options.verbose);
  return 0;
}
