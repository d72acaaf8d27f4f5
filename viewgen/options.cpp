#include "viewgen/options.h"

#include <cstring>

#include "common/options.h"

namespace {

// Whether argv[*index] gave one of the view values: kBad, with error filled,
// when the option is there but its value is missing or not a whole number.
enum class ValueMatch { kNo, kYes, kBad };

ValueMatch match_view_value(int argc, char** argv, int* index, const char* name, PresetValue* preset,
                            std::string* error) {
  const char* value = nullptr;
  OptionMatch match = match_value_option(argc, argv, index, name, 0, &value);
  if (match == OptionMatch::kNo)
    return ValueMatch::kNo;
  if (match == OptionMatch::kMissingValue) {
    *error = std::string("--") + name + " needs a whole number";
    return ValueMatch::kBad;
  }
  if (!parse_view_number(value, strlen(value), &preset->value)) {
    *error = std::string("bad ") + name + " " + quote_word(value) + ": it must be a whole number";
    return ValueMatch::kBad;
  }
  preset->given = true;
  return ValueMatch::kYes;
}

}  // namespace

ViewgenStatus parse_viewgen_options(int argc, char** argv, ViewgenOptions* options, std::string* error) {
  *options = ViewgenOptions();
  options->output = kGushFileName;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (match_flag(arg, "help", 0))
      return ViewgenStatus::kHelp;
    if (match_flag(arg, "version", 0))
      return ViewgenStatus::kVersion;
    if (match_flag(arg, "quiet", 'q')) {
      options->quiet = true;
      continue;
    }
    struct {
      const char* name;
      PresetValue* preset;
    } const kValues[] = {
        {"radius", &options->presets.radius},
        {"phi", &options->presets.phi},
        {"theta", &options->presets.theta},
    };
    ValueMatch value_match = ValueMatch::kNo;
    for (const auto& value : kValues) {
      value_match = match_view_value(argc, argv, &i, value.name, value.preset, error);
      if (value_match != ValueMatch::kNo)
        break;
    }
    if (value_match == ValueMatch::kBad)
      return ViewgenStatus::kError;
    if (value_match == ValueMatch::kYes)
      continue;
    OptionMatch match = match_output_option(argc, argv, &i, &options->output, error);
    if (match == OptionMatch::kMissingValue)
      return ViewgenStatus::kError;
    if (match == OptionMatch::kYes)
      continue;
    *error = unknown_word_error(arg);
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
         "  -q, --quiet        leave out the progress lines\n"
         "      --help         show this help and exit\n"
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
