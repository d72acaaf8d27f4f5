// The map maker's command line: any words, split from the input at NUL.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_util.h"
#include "mapgen/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzArgv args("mapgen", data, size);
  MapgenOptions options;
  std::string error;
  ParseStatus status = parse_mapgen_options(args.argc(), args.argv(), &options, &error);
  if (status == ParseStatus::kError)
    FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
  if (status == ParseStatus::kRun)
    FUZZ_CHECK(!options.output.empty());
  return 0;
}
