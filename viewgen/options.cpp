#include "viewgen/options.h"

#include <array>
#include <cstring>
#include <vector>

#include "gush/format.h"

namespace {

// The table sets a flat copy; the dialogue takes the values as presets.
struct Flat {
  int radius = 0, phi = 0, theta = 0;
  bool radius_given = false, phi_given = false, theta_given = false;
  std::string output;
  std::string fit;
  bool fit_given = false;
  bool quiet = false;
};

using Row = OptionRow<Flat>;

// Made while compiling: a run pays nothing to set the table up.
constexpr std::array kTable = {
    Row{.entry = kRadiusOption, .number = &Flat::radius, .given = &Flat::radius_given},
    Row{.entry = kPhiOption, .number = &Flat::phi, .given = &Flat::phi_given},
    Row{.entry = kThetaOption, .number = &Flat::theta, .given = &Flat::theta_given},
    Row{.entry = kFitOption, .text = &Flat::fit, .given = &Flat::fit_given},
    Row{.entry = {.long_name = "output",
                  .short_name = 'o',
                  .kind = OptionKind::kFileName,
                  .value_name = "FILE",
                  .help = "write the code to FILE instead of GUSH.DAT",
                  .dash_refused = "standard output carries the console lines"},
        .text = &Flat::output},
    Row{.entry = {.long_name = "quiet",
                  .short_name = 'q',
                  .help = "print only the prompts on standard output, unless the code cannot be written"},
        .flag = &Flat::quiet},
    Row{.entry = {.long_name = "help",
                  .short_name = 'h',
                  .kind = OptionKind::kHelp,
                  .help = "show this help and exit"}},
    Row{.entry = {.long_name = "version", .kind = OptionKind::kVersion, .help = "show the version and exit"}},
};

}  // namespace

ParseResult parse_viewgen_options(int argc, char** argv, ViewgenOptions* options, std::string* error) {
  *options = ViewgenOptions();
  Flat flat;
  flat.output = kGushFileName;
  std::vector<const char*> words;
  ParseResult result = parse_table(argc, argv, kTable, &flat, &words, error);
  if (result == ParseResult::kRun && !words.empty()) {
    *error = "unexpected argument " + quote_word(words[0]);
    return ParseResult::kUsageError;
  }
  if (result == ParseResult::kRun && flat.fit_given && flat.radius_given) {
    *error = "--fit and --radius cannot go together: the fit chooses the radius";
    return ParseResult::kUsageError;
  }
  options->fit = flat.fit_given;
  if (options->fit)
    parse_fit_target(flat.fit.c_str(), &options->fit_target);
  options->presets = {{flat.radius_given, flat.radius},
                      {flat.phi_given, flat.phi},
                      {flat.theta_given, flat.theta}};
  options->output = flat.output;
  options->quiet = flat.quiet;
  return result;
}

CommandSpec viewgen_command() {
  return {
      .program = "viewgen",
      .usage = "viewgen [OPTION]...",
      .summary =
          "Asks for the planet's radius on screen and two viewing angles, works out\n"
          "which map cell is seen at every pixel of the planet's disc, and writes the\n"
          "drawing code for the display as GUSH.DAT.\n",
      .options = specs_of(kTable),
      .details =
          "Values, typed or given, are whole decimal numbers of any length. A radius\n"
          "outside 4..64 becomes 32, and a radius is rounded down to a multiple of 4.\n"
          "An angle is reduced modulo 360 at its full width and keeps its sign, so\n"
          "100000 means 280 and -100000 means -280. Anything else, such as 3.5 or\n"
          "abc, or the end of the input, stops the run.\n"
          "\n"
          "With --fit the radius is the largest, in steps of 4, whose code the display\n"
          "shows at FPS frames a second or more on MACHINE by the cost model of\n"
          "planetview's cycle figures (their \"shown\" rate), for the tilt and turn\n"
          "given or asked for; a line says the rate that radius reaches.\n"
          "\n"
          "Exit status: 0 when the code was written, and also when it would not fit\n"
          "its 65535-byte buffer (nothing is written then); 1 when a value could not\n"
          "be read, memory is short, no radius reaches the --fit rate or the file\n"
          "could not be written (the old file is left as it was); 2 for a bad\n"
          "command line.\n",
  };
}
