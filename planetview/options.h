// The command line of planetview: a command (map, globe, disc, spin, dump,
// live or import), up to two input files and the options that command takes, each
// command with a table of its own (live's in live_options.h). "-" for an
// input is standard input, for the output standard output. Parsing prints
// nothing; the caller shows help, the version or the complaint.
#pragma once

#include <string>
#include <vector>

#include "common/map_file.h"
#include "common/options.h"
#include "gush/format.h"
#include "planetview/live_options.h"

constexpr const char* kProgramName = "planetview";

enum class PlanetviewCommand { kMap, kGlobe, kDisc, kSpin, kDump, kLive, kImport };

constexpr int kMinScale = 1;
constexpr int kMaxScale = 8;
constexpr int kMaxTurn = 255;
constexpr int kMinFrames = 1;
constexpr int kMaxFrames = 256;  // one frame for every turn of SI
constexpr int kDefaultFrames = 64;
constexpr int kMillisecondsPerTick = 10;  // GIF delays count hundredths of a second
constexpr int kMinDelayMs = 10;
constexpr int kMaxDelayMs = 10000;
constexpr int kDefaultDelayMs = 40;
constexpr int kMaxSeaLevel = 255;  // an 8-bit grey level

struct PlanetviewOptions {
  bool command_given = false;  // false: the line names no command
  PlanetviewCommand command = PlanetviewCommand::kMap;
  std::string map_path = kMapFileName;
  std::string gush_path = kGushFileName;
  std::string output_path;  // required by map, disc and spin; import's is kMapFileName when empty
  int scale = 1;
  bool scale_given = false;
  bool seed_given = false;  // map and globe: the planet of a seed, not a map file
  uint16_t seed = 0;
  bool width_given = false;
  int width = 256;       // map: the picture's width
  bool heights = false;  // map: the seed's heights as 16-bit grey
  int radius = 32;       // globe: the view, settled as viewgen settles it
  int phi = 0;
  int theta = 0;
  int size = 1024;  // globe: the poster's side
  int turn = 0;
  int frames = kDefaultFrames;
  int delay_ms = kDefaultDelayMs;
  bool code = false;
  bool cycles = false;
  bool quiet = false;
  std::string picture_path;  // import's one file
  bool stretch = false;
  int sea_level = -1;  // none
  LiveOptions live;
};

// The name that stands for standard input or standard output.
constexpr const char* kStandardStream = "-";

// Parses argv[1..argc) (and may reorder it). On kUsageError, error holds the
// complaint without the program name (for usage_error_text); options is then
// partly filled. A picture's output name must end in its format's extension
// (any case) or have none. The first word is the command, whatever follows.
ParseResult parse_planetview_options(int argc, char** argv, PlanetviewOptions* options, std::string* error);

// The text of --help for the line parsed into options: the list of commands,
// or the command's own usage and options.
std::string planetview_help(const PlanetviewOptions& options);

// What a complaint about the line parsed into options points at for help:
// "planetview map" once the line names a command, else "planetview".
std::string planetview_help_command(const PlanetviewOptions& options);

// planetview without a command, and each command, as their help and
// completion show them.
CommandSpec planetview_top_command();
std::vector<CommandSpec> planetview_commands();

// Whether path may hold a picture in the format of extension (".png"): "-",
// no extension, or extension in any case. A leading dot starts a hidden
// name, not an extension.
bool picture_name_fits(const std::string& path, const char* extension);
