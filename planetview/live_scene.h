// The planet live shows and the clock it spins by: the scene (the map, the
// gush of the view as the file's bytes and as decoded, the display memory it
// runs in) made by the map maker's and the view compiler's libraries and
// drawn into the same screen as disc, and the spin's pace of 70 columns a
// second whatever the frame rate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/map_file.h"
#include "common/screen.h"
#include "gush/reader.h"
#include "planetview/live_keys.h"
#include "planetview/pictures.h"
#include "viewgen/sampling.h"
#include "viewgen/view.h"

constexpr int kColumnsPerSecond = 70;  // one map column a frame of the VGA display

// The spin's pace on a clock: 70 columns a second from when it started or
// last resumed, whatever the frame rate; or, with machine_fps set, as the
// display shows it on a machine that draws that many frames a second: a
// column a frame, each frame shown from the first refresh after it is
// drawn, at most one new frame a refresh.
struct SpinClock {
  double start = 0;        // seconds
  int64_t columns = 0;     // moved since start
  double machine_fps = 0;  // frames the machine draws a second; 0: 70 columns a second
};

void restart_spin(double now, SpinClock* clock);

// The columns to move the turn by at now, since the last call.
int columns_due(double now, SpinClock* clock);

// Moves the spin on to now: the turn by the columns due, or, while paused,
// the clock's start to now, so that a resumed spin goes on from where it
// stopped.
void tick_spin(double now, SpinClock* clock, LiveState* state);

// The planet on show.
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

// Applies key to state and remakes what the change asks for: the map of the
// new seed, the gush of the new view. Returns false with error filled only
// when a view cannot be compiled; effect (may be null) gets the key's effect,
// saving, pictures and quitting being left to the caller.
bool apply_scene_key(LiveKey key, LiveState* state, LiveScene* scene, LiveEffect* effect, std::string* error);

// The whole 320 x 200 screen turned by turn, as palette indices, through
// the same planes and read-back as disc.
// Requires: a map and a view are set.
void draw_scene(int turn, LiveScene* scene, uint8_t screen[kScreenPixels]);

// The screen's colours for the window: 0xFFRRGGBB a pixel, from the palette
// as the pictures scale it.
void colour_screen(const uint8_t screen[kScreenPixels], uint32_t argb[kScreenPixels]);
