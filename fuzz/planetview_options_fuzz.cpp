// The command line of planetview: any words, split from the input at NUL.
// A line that parses must carry values the commands can work with, and a
// second parse of the same words ends the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_util.h"
#include "planetview/options.h"
#include "testing/argv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CommandLine args = CommandLine::from_bytes("planetview", data, size);
  PlanetviewOptions options;
  std::string error;
  ParseResult status = parse_planetview_options(args.argc(), args.argv(), &options, &error);
  if (status == ParseResult::kUsageError)
    FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
  if (status == ParseResult::kRun && options.command == PlanetviewCommand::kLive) {
    const LiveOptions& live = options.live;
    FUZZ_CHECK(live.scale == 0 || (live.scale >= kMinScale && live.scale <= kMaxScale));
    FUZZ_CHECK(live.frames >= 0 && live.frames <= kMaxLiveFrames);
    FUZZ_CHECK(!(live.seed_given && !live.map_path.empty()));
    FUZZ_CHECK(live.replay || (live.keys.empty() && live.frames == 0 && live.screenshot_path.empty()));
  } else if (status == ParseResult::kRun) {
    FUZZ_CHECK(options.scale >= kMinScale && options.scale <= kMaxScale);
    FUZZ_CHECK(options.turn >= 0 && options.turn <= kMaxTurn);
    FUZZ_CHECK(options.frames >= kMinFrames && options.frames <= kMaxFrames);
    FUZZ_CHECK(options.delay_ms >= kMinDelayMs && options.delay_ms <= kMaxDelayMs);
    FUZZ_CHECK(options.delay_ms % kMillisecondsPerTick == 0);
    FUZZ_CHECK(!options.map_path.empty() && !options.gush_path.empty());
    if (options.command == PlanetviewCommand::kImport) {
      FUZZ_CHECK(!options.picture_path.empty());
      FUZZ_CHECK(options.sea_level >= -1 && options.sea_level <= kMaxSeaLevel);
    } else if (options.command != PlanetviewCommand::kDump) {
      FUZZ_CHECK(!options.output_path.empty());
    }
    FUZZ_CHECK(!(options.map_path == "-" && options.gush_path == "-"));
  }
  // getopt_long keeps state between calls; the parser must start afresh.
  CommandLine again = CommandLine::from_bytes("planetview", data, size);
  PlanetviewOptions second;
  std::string second_error;
  FUZZ_CHECK(parse_planetview_options(again.argc(), again.argv(), &second, &second_error) == status);
  FUZZ_CHECK(second_error == error && second.output_path == options.output_path &&
             second.map_path == options.map_path && second.gush_path == options.gush_path &&
             second.scale == options.scale && second.quiet == options.quiet &&
             second.picture_path == options.picture_path && second.stretch == options.stretch &&
             second.sea_level == options.sea_level);
  FUZZ_CHECK(second.live.seed == options.live.seed && second.live.map_path == options.live.map_path &&
             second.live.radius == options.live.radius && second.live.keys == options.live.keys &&
             second.live.frames == options.live.frames);
  return 0;
}
