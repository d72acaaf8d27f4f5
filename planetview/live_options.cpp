#include "planetview/live_options.h"

#include <cstring>

#include "common/options.h"
#include "planetview/options.h"
#include "viewgen/dialogue.h"

namespace {

enum LiveOptionId {
  kSeed,
  kMap,
  kRadius,
  kPhi,
  kTheta,
  kScale,
  kKeys,
  kFrames,
  kScreenshot,
  kHelp,
  kVersion,
};

const std::vector<OptionSpec> kLiveOptions = {
    {"seed", 0, kSeed, "a number"},
    {"map", 0, kMap, "a file name"},
    {"radius", 0, kRadius, "a number"},
    {"phi", 0, kPhi, "a number"},
    {"theta", 0, kTheta, "a number"},
    {"scale", 0, kScale, "a number"},
    {"keys", 0, kKeys, "key names"},
    {"frames", 0, kFrames, "a number"},
    {"screenshot", 0, kScreenshot, "a file name"},
    {"help", 'h', kHelp, nullptr},
    {"version", 0, kVersion, nullptr},
};

bool parse_range(const char* name, const char* text, int min, int max, int* value,
                 std::string* error) {
  long long parsed = 0;
  if (!parse_integer(text, min, max, &parsed)) {
    *error = std::string("--") + name + " takes a whole number from " + std::to_string(min) +
             " to " + std::to_string(max) + ", not " + quote_word(text);
    return false;
  }
  *value = static_cast<int>(parsed);
  return true;
}

// The view's values are read as the view compiler reads them: any length.
bool parse_view_value(const char* name, const char* text, int* value, std::string* error) {
  if (!parse_view_number(text, strlen(text), value)) {
    *error = std::string("--") + name + " takes a whole number, not " + quote_word(text);
    return false;
  }
  return true;
}

bool parse_file_name(const char* name, const char* text, std::string* path, std::string* error) {
  if (*text == '\0') {
    *error = std::string("--") + name + " needs a file name";
    return false;
  }
  *path = text;
  return true;
}

bool take_live_option(void* context, int id, const char* value, std::string* error) {
  auto* options = static_cast<LiveOptions*>(context);
  int number = 0;
  switch (id) {
    case kSeed:
      if (!parse_range("seed", value, 0, UINT16_MAX, &number, error))
        return false;
      options->seed_given = true;
      options->seed = static_cast<uint16_t>(number);
      return true;
    case kMap: return parse_file_name("map", value, &options->map_path, error);
    case kRadius: return parse_view_value("radius", value, &options->radius, error);
    case kPhi: return parse_view_value("phi", value, &options->phi, error);
    case kTheta: return parse_view_value("theta", value, &options->theta, error);
    case kScale: return parse_range("scale", value, kMinScale, kMaxScale, &options->scale, error);
    case kKeys:
      options->replay = true;
      return parse_key_script(value, &options->keys, error);
    case kFrames:
      options->replay = true;
      return parse_range("frames", value, 1, kMaxLiveFrames, &options->frames, error);
    case kScreenshot:
      options->replay = true;
      if (strcmp(value, kStandardStream) == 0) {
        *error = "the screenshot cannot be '-': it is a file of its own";
        return false;
      }
      return parse_file_name("screenshot", value, &options->screenshot_path, error);
  }
  return true;
}

}  // namespace

const std::vector<OptionSpec>& live_option_specs() { return kLiveOptions; }

WalkResult parse_live_options(int argc, char** argv, LiveOptions* options, std::string* error,
                              std::string* unknown) {
  std::vector<const char*> words;
  WalkResult result = walk_options(argc, argv, kLiveOptions, kHelp, kVersion, take_live_option,
                                   options, &words, error, unknown);
  if (result != WalkResult::kRun)
    return result;
  if (!words.empty()) {
    *error = "live takes no file but by --map FILE, not " + quote_word(words[0]);
    return WalkResult::kError;
  }
  if (options->seed_given && !options->map_path.empty()) {
    *error = "--seed and --map cannot go together: the map comes from one of them";
    return WalkResult::kError;
  }
  return WalkResult::kRun;
}

std::string live_help() {
  return "  planetview live [--seed N | --map FILE] [--radius R] [--phi P] [--theta T]\n"
         "                  [--scale N] [--keys \"NAMES\"] [--frames N] [--screenshot FILE]\n"
         "      a window with the planet spinning as the display shows it, 70 columns\n"
         "      a second; the map made from seed N (0..65535, default the clock) or read\n"
         "      from FILE, the view compiled from R, P, T (default 48, 20, 0) and settled\n"
         "      as viewgen settles them; --scale N (1..8) sizes the window, by default\n"
         "      the largest that fits the desktop\n"
         "      keys in the window:\n"
         "        Left, Right      theta -5, +5 degrees\n"
         "        Up, Down         phi +5, -5 degrees\n"
         "        + (or =), -      the radius +4, -4, within 4..64\n"
         "        Page Up, Down    the seed +1, -1, wrapping within 0..65535; not with\n"
         "                         --map\n"
         "        Space            pause, resume\n"
         "        . ,              while paused, one column on, back\n"
         "        s                save TALU.DAT and GUSH.DAT here and print the commands\n"
         "                         that make them\n"
         "        p                save the screen as planet-NNN.png\n"
         "        q, Escape        quit\n"
         "      replay: --keys applies one key a frame from the first (left right up\n"
         "      down plus minus pageup pagedown space period comma s p q), --frames N\n"
         "      quits after N frames, --screenshot FILE saves the last frame as a\n"
         "      320 x 200 PNG; frame i then shows turn i (mod 256) unless paused\n";
}
