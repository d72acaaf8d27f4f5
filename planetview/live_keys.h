// planetview live's keys and the state they change: the one table of keys
// (each key's replay name, its line in the help, the keys of the window and
// of the page that press it, and whether it repeats while held), what each
// key does to the run's state (seed, view, turn, pause, help), and the
// lines that name that state: the window's title and the commands that make
// the same files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "viewgen/view.h"

// In the order of the replay names (left ... q h); the page's C interface
// hands the keys out by this order.
enum class LiveKey {
  kLeft,
  kRight,
  kUp,
  kDown,
  kPlus,
  kMinus,
  kPageUp,
  kPageDown,
  kSpace,
  kPeriod,
  kComma,
  kSave,
  kPicture,
  kQuit,
  kHelp,
};

constexpr int kLiveKeyCount = static_cast<int>(LiveKey::kHelp) + 1;

// One key of live. A key that shares its help line with the key before it
// (Right with Left) has none of its own.
struct LiveKeyRow {
  LiveKey key;
  const char* name;  // in a replay script and the page's calls: "pageup"
  const char* help;  // its line in the help over the picture, or nullptr
  // The window's keys as the SDL library names them ("Left", "Keypad +",
  // "?"), and the page's as the browser's KeyboardEvent.key gives them
  // ("ArrowLeft", " ", "?"); nullptr past the last. Both read this table.
  std::array<const char*, 3> window_keys;
  std::array<const char*, 4> page_keys;
  bool once;  // acts once however long it is held (a repeat is ignored)
};

// The keys in the order of the help's lines.
const std::vector<LiveKeyRow>& live_keys();

// The row of key.
const LiveKeyRow& live_key_row(LiveKey key);

// The replay names in the order of LiveKey, parted by single spaces:
// "left right up ... q h".
const char* live_key_names();

// Reads a replay script: key names parted by blanks. Returns false with error
// naming the first word that is no key.
bool parse_key_script(std::string_view text, std::vector<LiveKey>* keys, std::string* error);

constexpr int kThetaStep = 5;
constexpr int kPhiStep = 5;
constexpr int kDefaultLiveRadius = 48;
constexpr int kDefaultLivePhi = 20;
constexpr int kDefaultLiveTheta = 0;

struct LiveState {
  bool map_given = false;  // the map came from a file, not from the seed
  uint16_t seed = 0;
  ViewParameters view = {kDefaultLiveRadius, kDefaultLivePhi, kDefaultLiveTheta};
  int turn = 0;  // 0..255
  bool paused = false;
  bool help = false;  // the help drawn over the picture
};

// What a key asks for beyond the change of state it makes. The page's C
// interface hands these out as their numbers.
enum class LiveEffect { kNone, kNewMap, kNewView, kSave, kPicture, kQuit };

constexpr int kLiveEffectCount = static_cast<int>(LiveEffect::kQuit) + 1;

// The effect's name for the page: "none", "new map", "new view", "save",
// "picture", "quit".
const char* live_effect_name(LiveEffect effect);

// Applies key to state: the angles move by 5 degrees and settle as the view
// compiler settles them, the radius moves by 4 within 4..64, the seed by 1
// wrapping within 0..65535 (not with a map file), Space pauses and resumes,
// the step keys move the turn by one column while paused, and the help key
// shows or hides the help, changing nothing else.
LiveEffect apply_key(LiveKey key, LiveState* state);

// Moves the turn on by columns after a frame shown, unless paused.
void advance_turn(int columns, LiveState* state);

// The command lines that make the same files: "mapgen --seed 7" and
// "viewgen --radius 48 --phi 20 --theta -5".
std::string mapgen_command_line(uint16_t seed);
std::string viewgen_command_line(const ViewParameters& view);

// The window's title: "planetview live: seed 7, R 48, phi 20, theta 0", the
// map file's name standing for the seed when there is one, and " (paused)"
// while paused. It holds only what a person's key changes, not the turn,
// so that it stays the same from frame to frame while the planet spins.
std::string live_title(const LiveState& state, const std::string& map_path);
