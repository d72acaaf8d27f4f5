// planetview live without its window: the keys and their names, what each
// key does to the run (seed, view, turn, pause), the spin's pace, and the
// scene drawn from the run by the map maker's and the view compiler's
// libraries into the same screen as disc, with the help over it when asked
// for. The SDL layer (live_window.h) only turns events into keys and shows
// the screens made here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/map_file.h"
#include "common/screen.h"
#include "gush/format.h"
#include "gush/reader.h"
#include "gush/runner.h"
#include "planetview/input_files.h"
#include "planetview/pictures.h"
#include "viewgen/sampling.h"
#include "viewgen/view.h"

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

// Reads a replay script: key names parted by blanks. Returns false with error
// naming the first word that is no key.
bool parse_key_script(std::string_view text, std::vector<LiveKey>* keys, std::string* error);

constexpr int kThetaStep = 5;
constexpr int kPhiStep = 5;
constexpr int kDefaultLiveRadius = 48;
constexpr int kDefaultLivePhi = 20;
constexpr int kDefaultLiveTheta = 0;
constexpr int kColumnsPerSecond = 70;  // one map column a frame of the VGA display

struct LiveState {
  bool map_given = false;  // the map came from a file, not from the seed
  uint16_t seed = 0;
  ViewParameters view = {kDefaultLiveRadius, kDefaultLivePhi, kDefaultLiveTheta};
  int turn = 0;  // 0..255
  bool paused = false;
  bool help = false;  // the help drawn over the picture
};

// What a key asks for beyond the change of state it makes.
enum class LiveEffect { kNone, kNewMap, kNewView, kSave, kPicture, kQuit };

// Applies key to state: the angles move by 5 degrees and settle as the view
// compiler settles them, the radius moves by 4 within 4..64, the seed by 1
// wrapping within 0..65535 (not with a map file), Space pauses and resumes,
// the step keys move the turn by one column while paused, and the help key
// shows or hides the help, changing nothing else.
LiveEffect apply_key(LiveKey key, LiveState* state);

// Moves the turn on by columns after a frame shown, unless paused.
void advance_turn(int columns, LiveState* state);

// The spin's pace on a clock: 70 columns a second from when it started or
// last resumed, whatever the frame rate.
struct SpinClock {
  double start = 0;     // seconds
  int64_t columns = 0;  // moved since start
};

void restart_spin(double now, SpinClock* clock);

// The columns to move the turn by at now, since the last call.
int columns_due(double now, SpinClock* clock);

// The planet on show: its map, the gush of its view (the file's bytes and as
// decoded) and the display memory the gush runs in.
struct LiveScene {
  uint8_t map[kMapSize];
  std::vector<uint8_t> gush_file;
  Gush gush;
  DisplayMemory memory;
  PixelTable table;
};

// Makes the map of seed, the bytes of `mapgen --seed N`.
void make_scene_map(uint16_t seed, LiveScene* scene);

// Takes a map read from a file.
void set_scene_map(const uint8_t map[kMapSize], LiveScene* scene);

// Compiles view, the bytes of `viewgen` with the same values. Returns false
// with error filled when the gush cannot be made (no settled view passes
// the gush's space limit, so only a broken compiler would).
// Requires: view as settle_view_parameters gives it.
bool compile_scene_view(const ViewParameters& view, LiveScene* scene, std::string* error);

// The whole 320 x 200 screen turned by turn, as palette indices, through
// the same planes and read-back as disc.
// Requires: a map and a view are set.
void draw_scene(int turn, LiveScene* scene, uint8_t screen[kScreenPixels]);

// A rectangle of the screen, in pixels.
struct ScreenBox {
  int x, y, width, height;
};

// The help's lines: each key and what it does.
const std::vector<std::string>& live_help_lines();

// Where the help goes: a box in the middle of the screen, big enough for
// its lines.
ScreenBox help_box();

// Whether the help's font draws c; the others are drawn as blanks.
bool has_glyph(char c);

// Draws text in the help's white with its top left at x, y, 6 pixels a
// character, leaving the pixels between the strokes as they are.
// Requires: the text fits the screen there.
void draw_help_text(std::string_view text, int x, int y, uint8_t screen[kScreenPixels]);

// Draws the help over screen: its lines in a 5 x 7 font of its own (tails below), white on
// dark blue, the box hiding what was under it and nothing outside it
// touched.
void draw_help(uint8_t screen[kScreenPixels]);

// The screen as the window shows it: draw_scene at the state's turn, and the
// help over it while the state asks for it.
// Requires: a map and a view are set.
void draw_live_screen(const LiveState& state, LiveScene* scene, uint8_t screen[kScreenPixels]);

// The screen's colours for the window: 0xFFRRGGBB a pixel, from the palette
// as the pictures scale it.
void colour_screen(const uint8_t screen[kScreenPixels], uint32_t argb[kScreenPixels]);

// The commands that make the same files: "mapgen --seed 7" and
// "viewgen --radius 48 --phi 20 --theta -5".
std::string mapgen_command(uint16_t seed);
std::string viewgen_command(const ViewParameters& view);

// Applies key to state and remakes what the change asks for: the map of the
// new seed, the gush of the new view. Returns false with error filled only
// when a view cannot be compiled; effect (may be null) gets the key's effect,
// saving, pictures and quitting being left to the caller.
bool apply_scene_key(LiveKey key, LiveState* state, LiveScene* scene, LiveEffect* effect, std::string* error);

// The window's title: "planetview live: seed 7, R 48, phi 20, theta 0", the
// map file's name standing for the seed when there is one, and " (paused)"
// while paused. It holds only what a person's key changes, not the turn,
// so that it stays the same from frame to frame while the planet spins.
std::string live_title(const LiveState& state, const std::string& map_path);
