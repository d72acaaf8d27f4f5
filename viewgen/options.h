// The view compiler's command line. Without arguments the program asks for
// all three view values and writes "GUSH.DAT" in the current folder; options
// give values without their prompts, choose the file, and quieten the
// console. Parsing prints nothing: the caller decides what to show.
#pragma once

#include <cstring>
#include <string>

#include "common/options.h"
#include "viewgen/dialogue.h"
#include "viewgen/fit.h"

struct ViewgenOptions {
  ViewPresets presets;
  bool fit = false;  // the radius is fitted to fit_target, not asked for
  FitTarget fit_target;
  std::string output;  // the gush file's name
  bool quiet = false;
};

// Reads argv[1..argc-1] into options, which start from the defaults. On
// kUsageError, error holds one sentence saying what is wrong.
ParseResult parse_viewgen_options(int argc, char** argv, ViewgenOptions* options, std::string* error);

// The command as its help and completion show it, options and all.
CommandSpec viewgen_command();

// Reads a view value as the dialogue reads a typed one: any length.
inline bool read_view_value(const char* text, int* value) {
  return parse_view_number(text, strlen(text), value);
}

// A view value's option, read by read_view_value; min..max in steps of step
// are the usual values, which completion offers.
constexpr OptionSpec view_value_option(const char* name, const char* value_name, const char* help, int min,
                                       int max, int step) {
  return {.long_name = name,
          .kind = OptionKind::kNumber,
          .value_name = value_name,
          .help = help,
          .min = min,
          .max = max,
          .step = step,
          .reader = read_view_value};
}

// The three view values' options, which the web page reads its values by too.
constexpr OptionSpec kRadiusOption =
    view_value_option("radius", "R", "the radius in pixels, without asking", 4, 64, 4);
constexpr OptionSpec kPhiOption =
    view_value_option("phi", "P", "the backward tilt in degrees, without asking", -719, 719, 1);
constexpr OptionSpec kThetaOption =
    view_value_option("theta", "T", "the clockwise turn in degrees, without asking", -719, 719, 1);

// The fit's option, which the web page reads its fit by too.
constexpr OptionSpec kFitOption =
    {.long_name = "fit",
     .kind = OptionKind::kText,
     .value_name = "MACHINE:FPS",
     .help =
         "instead of asking for the radius, take the largest the display shows at FPS frames a second or "
         "more on MACHINE (8088, 8086 or 80286)",
     .text_reader = read_fit_target,
     .wanted = "MACHINE:FPS, MACHINE one of 8088 8086 80286 and FPS a whole number from 1 to 70"};
