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
  if (run->state.paused != was_paused)
    restart_spin(now, &run->clock);
  return true;
}

void tick_live_run(double now, LiveRun* run) { tick_spin(now, &run->clock, &run->state); }

void draw_live_screen(const LiveState& state, LiveScene* scene, uint8_t screen[kScreenPixels]) {
  draw_scene(state.turn, scene, screen);
  if (state.help)
    draw_help(screen);
}

void draw_live_run(LiveRun* run, uint8_t screen[kScreenPixels]) {
  draw_live_screen(run->state, &run->scene, screen);
}
