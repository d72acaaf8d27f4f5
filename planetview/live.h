// planetview live without its window: one run, its state, its scene and its
// spin's clock, moved on by key presses and the clock and drawn a screen at
// a time. The SDL window (live_window.h) and the web page each hold one and
// only turn their events into keys (by the key table of live_keys.h) and
// show the screens made here.
#pragma once

#include <cstdint>
#include <string>

#include "common/map_file.h"
#include "common/screen.h"
#include "gush/cycles.h"
#include "planetview/live_help.h"
#include "planetview/live_keys.h"
#include "planetview/live_scene.h"

// The machine whose pace the spin keeps: none (the window's and the page's
// own 70 columns a second) or one of the cost model's.
constexpr int kOwnPace = -1;

struct LiveRun {
  LiveState state;
  LiveScene scene;
  SpinClock clock;
  int machine = kOwnPace;          // kOwnPace or a Cpu
  ViewParameters paced_view = {};  // the view the clock's machine_fps is of
};

// Sets the machine whose pace the spin keeps from now on (kOwnPace or a
// Cpu): as the display shows the run's view on it by the cost model, frame
// by frame; restarts the clock at now. Returns false for another number.
bool set_live_machine(int machine, double now, LiveRun* run);

// The frames a second the display shows the run's view on the run's
// machine (the cost model's "shown" figure), or 0 for kOwnPace.
double live_machine_fps(const LiveRun& run);

// Starts run from state: the map taken from map when state.map_given, else
// made from the seed (map may then be null), and the view compiled. Returns
// false with error filled when the view cannot be compiled. The clock is
// left to the caller.
// Requires: state.view as settle_view_parameters gives it.
bool start_live_run(const LiveState& state, const uint8_t map[kMapSize], LiveRun* run, std::string* error);

// Applies key to the run as apply_scene_key does; a pause or a resume
// restarts the spin's clock at now, so that the spin goes on from the key.
bool press_live_key(LiveKey key, double now, LiveRun* run, LiveEffect* effect, std::string* error);

// Moves the run's spin on to now (tick_spin); on a machine, a view changed
// since the last tick gets its own pace first, from now.
void tick_live_run(double now, LiveRun* run);

// The screen as the window shows it: draw_scene at the state's turn, and the
// help over it while the state asks for it.
// Requires: a map and a view are set.
void draw_live_screen(const LiveState& state, LiveScene* scene, uint8_t screen[kScreenPixels]);

// draw_live_screen of the run.
void draw_live_run(LiveRun* run, uint8_t screen[kScreenPixels]);
