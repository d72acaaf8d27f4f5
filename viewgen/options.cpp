#include "viewgen/options.h"

#include <cstring>
#include <vector>

#include "common/options.h"
#include "gush/format.h"

namespace {

enum OptionId { kRadius, kPhi, kTheta, kOutput, kQuiet, kHelp, kVersion };

const std::vector<OptionSpec> kSpecs = {
    {"radius", 0, kRadius, "a whole number"},
    {"phi", 0, kPhi, "a whole number"},
    {"theta", 0, kTheta, "a whole number"},
    {"output", 'o', kOutput, "a file name"},
    {"quiet", 'q', kQuiet, nullptr},
    {"help", 'h', kHelp, nullptr},
    {"version", 0, kVersion, nullptr},
};

bool take_view_value(const char* name, const char* value, PresetValue* preset, std::string* error) {
  if (!parse_view_number(value, strlen(value), &preset->value)) {
    *error = std::string("bad ") + name + " " + quote_word(value) + ": it must be a whole number";
    return false;
  }
  preset->given = true;
  return true;
}

bool take_option(void* context, int id, const char* value, std::string* error) {
  auto* options = static_cast<ViewgenOptions*>(context);
  switch (id) {
    case kRadius: return take_view_value("radius", value, &options->presets.radius, error);
    case kPhi: return take_view_value("phi", value, &options->presets.phi, error);
    case kTheta: return take_view_value("theta", value, &options->presets.theta, error);
    case kOutput: return take_output_name(value, &options->output, error);
    case kQuiet: options->quiet = true; return true;
  }
  return true;
}

}  // namespace

ViewgenStatus parse_viewgen_options(int argc, char** argv, ViewgenOptions* options, std::string* error) {
  *options = ViewgenOptions();
  options->output = kGushFileName;
  std::vector<const char*> words;
  switch (walk_options(argc, argv, kSpecs, kHelp, kVersion, take_option, options, &words, error)) {
    case WalkResult::kHelp: return ViewgenStatus::kHelp;
    case WalkResult::kVersion: return ViewgenStatus::kVersion;
    case WalkResult::kError: return ViewgenStatus::kError;
    case WalkResult::kRun: break;
  }
  if (!words.empty()) {
    *error = "unexpected argument " + quote_word(words[0]);
    return ViewgenStatus::kError;
  }
  return ViewgenStatus::kRun;
}

const char* viewgen_help_text() {
  return "Usage: viewgen [OPTION]...\n"
         "Asks for the planet's radius on screen and two viewing angles, works out\n"
         "which map cell is seen at every pixel of the planet's disc, and writes the\n"
         "drawing code for the display as GUSH.DAT.\n"
         "\n"
         "  --radius R         the radius in pixels, without asking\n"
         "  --phi P            the backward tilt in degrees, without asking\n"
         "  --theta T          the clockwise turn in degrees, without asking\n"
         "  -o, --output FILE  write the code to FILE instead of GUSH.DAT\n"
         "  -q, --quiet        print only the prompts when the code is written\n"
         "  -h, --help         show this help and exit\n"
         "      --version      show the version and exit\n"
         "\n"
         "Values, typed or given, are whole decimal numbers of any length. A radius\n"
         "outside 4..64 becomes 32, and a radius is rounded down to a multiple of 4.\n"
         "An angle is reduced modulo 360 at its full width and keeps its sign, so\n"
         "100000 means 280 and -100000 means -280. Anything else, such as 3.5 or\n"
         "abc, or the end of the input, stops the run.\n"
         "\n"
         "Exit status: 0 when the code was written, and also when it would not fit\n"
         "its 65535-byte buffer (nothing is written then); 1 when a value could not\n"
         "be read, memory is short or the file could not be written (the old file\n"
         "is left as it was); 2 for a bad command line.\n";
}
