/*
 * Moves one caller-owned run through start, key, tick and draw, with no globals between the calls.
 * Starting fills the state, map and compiled view that the later calls read, so it comes first.
 * Keys change state and scene at once, while the clock's pace catches up at the next tick.
 */
#include "planetview/live.h"

bool start_live_run(const LiveState& state, const uint8_t map[kMapSize], LiveRun* run, std::string* error) {
  run->state = state;
  if (state.map_given)
    set_scene_map(map, &run->scene);
  else
    make_scene_map(state.seed, &run->scene);
  return compile_scene_view(run->state.view, &run->scene, error);
}

bool press_live_key(LiveKey key, double now, LiveRun* run, LiveEffect* effect, std::string* error) {
  bool was_paused = run->state.paused;
  if (!apply_scene_key(key, &run->state, &run->scene, effect, error))
    return false;
  // Comparing the flag before and after covers whichever key changed it; other keys leave the
  // clock running undisturbed.
  if (run->state.paused != was_paused)
    restart_spin(now, &run->clock);
  return true;
}

namespace {

bool same_view(const ViewParameters& a, const ViewParameters& b) {
  return a.radius == b.radius && a.phi == b.phi && a.theta == b.theta;
}

// The clock's pace for the run's machine and view, from now.
void pace_live_run(double now, LiveRun* run) {
  // Zeroed first so that going back to kOwnPace drops the previous machine's rate.
  run->clock.machine_fps = 0;
  if (run->machine != kOwnPace)
    run->clock.machine_fps = estimate_frame(run->scene.gush, static_cast<Cpu>(run->machine)).free_fps;
  run->paced_view = run->state.view;
  restart_spin(now, &run->clock);
}

}  // namespace

bool set_live_machine(int machine, double now, LiveRun* run) {
  if (machine != kOwnPace && (machine < 0 || machine >= kCpuCount))
    return false;
  run->machine = machine;
  pace_live_run(now, run);
  return true;
}

double live_machine_fps(const LiveRun& run) {
  if (run.machine == kOwnPace)
    return 0;
  return estimate_frame(run.scene.gush, static_cast<Cpu>(run.machine)).shown_fps;
}

void tick_live_run(double now, LiveRun* run) {
  // Keys don't touch the pace, so several view changes between two ticks cost one estimate, made
  // here before the spin moves.
  if (run->machine != kOwnPace && !same_view(run->paced_view, run->state.view))
    pace_live_run(now, run);
  tick_spin(now, &run->clock, &run->state);
}

void draw_live_screen(const LiveState& state, LiveScene* scene, uint8_t screen[kScreenPixels]) {
  draw_scene(state.turn, scene, screen);
  if (state.help)
    draw_help(screen);
}

void draw_live_run(LiveRun* run, uint8_t screen[kScreenPixels]) {
  draw_live_screen(run->state, &run->scene, screen);
}
