// The command line of planetview live, walked with its own option table: its
// options share nothing with the picture commands but --scale and --frames,
// and a map file is named by --map rather than by position. Parsing prints
// nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/options.h"
#include "planetview/live.h"

constexpr int kMaxLiveFrames = 1000000;

struct LiveOptions {
  bool seed_given = false;
  uint16_t seed = 0;
  std::string map_path;  // empty: the map is made from the seed; "-": standard input
  // As typed, reduced by parse_view_number; settled when the run starts.
  int radius = kDefaultLiveRadius;
  int phi = kDefaultLivePhi;
  int theta = kDefaultLiveTheta;
  bool quiet = false;  // no line naming the help key at start
  int scale = 0;       // 0: the largest whole factor that fits the desktop
  // A replay (any of the three below given) moves the turn one column a
  // frame and takes no keys from the keyboard but those that quit.
  bool replay = false;
  std::string key_script;     // --keys as typed
  std::vector<LiveKey> keys;  // one applied at the start of each frame
  int frames = 0;             // 0: until q, Escape or the close button
  std::string screenshot_path;
};

// Walks argv[1..argc), argv[0] being the word "live", as walk_options does
// (and reorders argv). On kUsageError, error holds the complaint without the
// program's name and, for an option live does not take, unknown holds it
// as written.
ParseResult parse_live_options(int argc, char** argv, LiveOptions* options, std::string* error,
                               std::string* unknown);

// live as its help and completion show it.
CommandSpec live_command();
