// The map maker's command line. Without arguments the program seeds from the
// clock and writes "TALU.DAT" in the current folder; the options choose the
// seed, the file, and how much goes to the console. Parsing prints nothing:
// the caller decides what to show.
#pragma once

#include <cstdint>
#include <string>

#include "common/options.h"

struct MapgenOptions {
  bool seed_given = false;
  uint16_t seed = 0;
  std::string output;  // the map file's name
  bool quiet = false;
  bool verbose = false;
};

// --seed N: the seed's option, which the web page reads its seed by too.
constexpr OptionSpec kSeedOption =
    {.long_name = "seed",
     .kind = OptionKind::kNumber,
     .value_name = "N",
     .help = "seed the random source with N (0..65535) instead of the low 16 bits of the clock's seconds",
     .min = 0,
     .max = UINT16_MAX};

// Reads argv[1..argc-1] into options, which start from the defaults. On
// kUsageError, error holds one sentence saying what is wrong.
ParseResult parse_mapgen_options(int argc, char** argv, MapgenOptions* options, std::string* error);

// The command as its help and completion show it, options and all.
CommandSpec mapgen_command();
