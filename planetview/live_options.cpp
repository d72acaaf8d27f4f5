#include "planetview/live_options.h"

#include <cstring>

#include "planetview/options.h"
#include "viewgen/options.h"

namespace {

using Row = OptionRow<LiveOptions>;

const std::vector<Row> kTable = {
    {.entry = {.long_name = "seed",
               .kind = OptionKind::kNumber,
               .value_name = "N",
               .help = "make the map from seed N (0..65535) instead of the clock",
               .min = 0,
               .max = UINT16_MAX},
     .number16 = &LiveOptions::seed,
     .given = &LiveOptions::seed_given},
    {.entry = {.long_name = "map",
               .kind = OptionKind::kFileName,
               .value_name = "FILE",
               .help = "read the map from FILE (- for standard input) instead of making one"},
     .text = &LiveOptions::map_path},
    {.entry = view_value_option("radius", "R",
                                "the radius in pixels (default 48), settled as viewgen settles it", 4, 64, 4),
     .number = &LiveOptions::radius},
    {.entry = view_value_option("phi", "P",
                                "the backward tilt in degrees (default 20), settled as viewgen settles it",
                                -719, 719, 1),
     .number = &LiveOptions::phi},
    {.entry = view_value_option("theta", "T",
                                "the clockwise turn in degrees (default 0), settled as viewgen settles it",
                                -719, 719, 1),
     .number = &LiveOptions::theta},
    {.entry = {.long_name = "scale",
               .kind = OptionKind::kNumber,
               .value_name = "N",
               .help =
                   "draw every pixel as an N x N square (1..8); by default the largest that fits the desktop",
               .min = kMinScale,
               .max = kMaxScale},
     .number = &LiveOptions::scale},
    {.entry = {.long_name = "keys",
               .kind = OptionKind::kWords,
               .value_name = "\"NAMES\"",
               .help = "replay: apply one key a frame from the first (names below)",
               .choices = live_key_names()},
     .text = &LiveOptions::key_script,
     .given = &LiveOptions::replay},
    {.entry = {.long_name = "frames",
               .kind = OptionKind::kNumber,
               .value_name = "N",
               .help = "replay: quit after N frames (1..1000000)",
               .min = 1,
               .max = kMaxLiveFrames},
     .number = &LiveOptions::frames,
     .given = &LiveOptions::replay},
    {.entry = {.long_name = "screenshot",
               .kind = OptionKind::kFileName,
               .value_name = "FILE",
               .help = "replay: save the last frame as a 320 x 200 PNG picture in FILE",
               .dash_refused = "it is a file of its own"},
     .text = &LiveOptions::screenshot_path,
     .given = &LiveOptions::replay},
    {.entry = {.long_name = "quiet", .short_name = 'q', .help = "print no line naming the help key at start"},
     .flag = &LiveOptions::quiet},
    {.entry = {.long_name = "help",
               .short_name = 'h',
               .kind = OptionKind::kHelp,
               .help = "show this help and exit"}},
    {.entry = {.long_name = "version", .kind = OptionKind::kVersion, .help = "show the version and exit"}},
};

}  // namespace

ParseResult parse_live_options(int argc, char** argv, LiveOptions* options, std::string* error,
                               std::string* unknown) {
  std::vector<const char*> words;
  ParseResult result = parse_table(argc, argv, kTable, options, &words, error, unknown);
  if (result != ParseResult::kRun)
    return result;
  if (!words.empty()) {
    *error = "live takes no file but by --map FILE, not " + quote_word(words[0]);
    return ParseResult::kUsageError;
  }
  if (options->seed_given && !options->map_path.empty()) {
    *error = "--seed and --map cannot go together: the map comes from one of them";
    return ParseResult::kUsageError;
  }
  if (!options->screenshot_path.empty() && !picture_name_fits(options->screenshot_path, ".png")) {
    *error =
        "--screenshot writes a PNG picture: " + quote_word(options->screenshot_path) + " should end in .png";
    return ParseResult::kUsageError;
  }
  // The walk has checked every name already.
  if (!parse_key_script(options->key_script, &options->keys, error))
    return ParseResult::kUsageError;
  return ParseResult::kRun;
}

CommandSpec live_command() {
  return {
      .program = "live",
      .usage =
          "planetview live [--seed N | --map FILE] [--radius R] [--phi P]\n"
          "                       [--theta T] [--scale N] [--keys \"NAMES\"] [--frames N]\n"
          "                       [--screenshot FILE] [-q]",
      .summary =
          "Shows the planet in a window, spinning as the display shows it, 70 columns\n"
          "a second, while its seed and view are chosen with the keys.\n",
      .options = specs_of(kTable),
      .details =
          "Keys in the window:\n"
          "  Left, Right      theta -5, +5 degrees\n"
          "  Up, Down         phi +5, -5 degrees\n"
          "  + (or =), -      the radius +4, -4, within 4..64\n"
          "  Page Up, Down    the seed +1, -1, wrapping within 0..65535; not with --map\n"
          "  Space            pause, resume\n"
          "  . ,              while paused, one column on, back\n"
          "  s                save TALU.DAT and GUSH.DAT here and print the commands\n"
          "                   that make them\n"
          "  p                save the screen as planet-NNN.png\n"
          "  h, ?, F1         show, hide the keys over the picture\n"
          "  q, Escape        quit\n"
          "\n"
          "A replay (--keys, --frames or --screenshot) names its keys by\n"
          "left right up down plus minus pageup pagedown space period comma s p q h;\n"
          "frame i then shows turn i (mod 256) unless paused. A picture (p or\n"
          "--screenshot) holds the frame as shown, the help too while it is on.\n"
          "\n"
          "Exit status: 0 done, 1 a map that cannot be read, a picture that cannot be\n"
          "written or no display, 2 a bad command line.\n",
  };
}
