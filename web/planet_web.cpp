#include "web/planet_web.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "common/map_file.h"
#include "common/palette.h"
#include "common/screen.h"
#include "gush/format.h"
#include "mapgen/map_maker.h"
#include "planetview/cycles.h"
#include "planetview/input_files.h"
#include "planetview/live.h"
#include "planetview/pictures.h"
#include "viewgen/dialogue.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define WEB_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define WEB_EXPORT
#endif

namespace {

constexpr int kRgbaBytes = 4;
constexpr int kLastSeed = UINT16_MAX;

struct Run {
  LiveState state;
  LiveScene scene;
  SpinClock clock;
  uint8_t screen[kScreenPixels];
  uint8_t screen_rgba[kScreenPixels * kRgbaBytes];
  uint8_t map_rgba[kMapSize * kRgbaBytes];
  std::string text;
  std::string error;
};

Run& run() {
  static std::unique_ptr<Run> the_run = std::make_unique<Run>();
  return *the_run;
}

void colour_rgba(const uint8_t* indices, int count, uint8_t* rgba) {
  uint8_t colours[kPaletteSize][kRgbaBytes];
  for (int i = 0; i < kPaletteSize; ++i) {
    palette_rgb(i, colours[i]);
    colours[i][3] = 0xFF;
  }
  for (int i = 0; i < count; ++i)
    memcpy(rgba + i * kRgbaBytes, colours[indices[i]], kRgbaBytes);
}

const char* hand_out(std::string text) {
  run().text = std::move(text);
  return run().text.c_str();
}

int compile_view(const ViewParameters& view) {
  Run& r = run();
  r.state.view = view;
  return compile_scene_view(view, &r.scene, &r.error) ? 1 : 0;
}

}  // namespace

extern "C" {

WEB_EXPORT int web_start(int seed, int radius, int phi, int theta) {
  Run& r = run();
  r.state = LiveState();
  r.state.seed = static_cast<uint16_t>(seed);
  make_scene_map(r.state.seed, &r.scene);
  return compile_view(settle_view_parameters(radius, phi, theta));
}

WEB_EXPORT int web_clock_seed(void) { return clock_seed(); }

WEB_EXPORT int web_set_seed(int seed) {
  Run& r = run();
  if (seed < 0 || seed > kLastSeed) {
    r.error = "the seed is a number from 0 to 65535";
    return 0;
  }
  r.state.map_given = false;
  r.state.seed = static_cast<uint16_t>(seed);
  make_scene_map(r.state.seed, &r.scene);
  return 1;
}

WEB_EXPORT int web_set_view(int radius, int phi, int theta) {
  return compile_view(settle_view_parameters(radius, phi, theta));
}

WEB_EXPORT int web_open_map(const char* name, const uint8_t* data, size_t size) {
  Run& r = run();
  uint8_t map[kMapSize];
  if (!check_map(name, data, size, map, &r.error))
    return 0;
  r.state.map_given = true;
  set_scene_map(map, &r.scene);
  return 1;
}

WEB_EXPORT void web_set_turn(int turn) { run().state.turn = ((turn % kTurns) + kTurns) % kTurns; }

WEB_EXPORT void web_set_paused(int paused, double now_seconds) {
  Run& r = run();
  r.state.paused = paused != 0;
  restart_spin(now_seconds, &r.clock);
}

WEB_EXPORT int web_press(const char* name, double now_seconds) {
  Run& r = run();
  std::vector<LiveKey> keys;
  std::string error;
  if (!parse_key_script(name, &keys, &error) || keys.size() != 1)
    return -1;
  bool was_paused = r.state.paused;
  LiveEffect effect = LiveEffect::kNone;
  if (!apply_scene_key(keys[0], &r.state, &r.scene, &effect, &r.error))
    return -1;
  if (r.state.paused != was_paused)
    restart_spin(now_seconds, &r.clock);
  return static_cast<int>(effect);
}

WEB_EXPORT int web_tick(double now_seconds) {
  Run& r = run();
  if (r.state.paused)
    restart_spin(now_seconds, &r.clock);
  else
    advance_turn(columns_due(now_seconds, &r.clock), &r.state);
  return r.state.turn;
}

WEB_EXPORT int web_seed(void) { return run().state.seed; }
WEB_EXPORT int web_radius(void) { return run().state.view.radius; }
WEB_EXPORT int web_phi(void) { return run().state.view.phi; }
WEB_EXPORT int web_theta(void) { return run().state.view.theta; }
WEB_EXPORT int web_turn(void) { return run().state.turn; }
WEB_EXPORT int web_paused(void) { return run().state.paused ? 1 : 0; }
WEB_EXPORT int web_map_given(void) { return run().state.map_given ? 1 : 0; }

WEB_EXPORT const uint8_t* web_draw_screen(void) {
  Run& r = run();
  draw_live_screen(r.state, &r.scene, r.screen);
  colour_rgba(r.screen, kScreenPixels, r.screen_rgba);
  return r.screen_rgba;
}

WEB_EXPORT const uint8_t* web_draw_map(void) {
  Run& r = run();
  Picture picture = make_map_picture(r.scene.map, 1);
  colour_rgba(picture.pixels.data(), kMapSize, r.map_rgba);
  return r.map_rgba;
}

WEB_EXPORT const uint8_t* web_map_file(void) { return run().scene.map; }
WEB_EXPORT const uint8_t* web_gush_file(void) { return run().scene.gush_file.data(); }
WEB_EXPORT size_t web_gush_size(void) { return run().scene.gush_file.size(); }

WEB_EXPORT const char* web_mapgen_command(void) { return hand_out(mapgen_command(run().state.seed)); }
WEB_EXPORT const char* web_viewgen_command(void) { return hand_out(viewgen_command(run().state.view)); }
WEB_EXPORT const char* web_cycles(void) { return hand_out(describe_cycles(run().scene.gush)); }
WEB_EXPORT const char* web_title(const char* map_name) { return hand_out(live_title(run().state, map_name)); }
WEB_EXPORT double web_shown_fps(int cpu) {
  if (cpu < 0 || cpu >= kCpuCount)
    return 0;
  return estimate_frame(run().scene.gush, static_cast<Cpu>(cpu)).shown_fps;
}

WEB_EXPORT const char* web_error(void) { return run().error.c_str(); }

WEB_EXPORT int web_screen_width(void) { return kScreenWidth; }
WEB_EXPORT int web_screen_height(void) { return kScreenHeight; }
WEB_EXPORT int web_map_width(void) { return kMapColumns; }
WEB_EXPORT int web_map_height(void) { return kMapRows; }
WEB_EXPORT int web_map_file_size(void) { return kMapSize; }
WEB_EXPORT int web_turns(void) { return kTurns; }
WEB_EXPORT int web_min_radius(void) { return kMinRadius; }
WEB_EXPORT int web_max_radius(void) { return kMaxRadius; }
WEB_EXPORT int web_radius_step(void) { return kRadiusStep; }
WEB_EXPORT int web_max_angle(void) { return kAnglePeriod - 1; }
WEB_EXPORT int web_last_seed(void) { return kLastSeed; }
WEB_EXPORT int web_default_radius(void) { return kDefaultLiveRadius; }
WEB_EXPORT int web_default_phi(void) { return kDefaultLivePhi; }
WEB_EXPORT int web_default_theta(void) { return kDefaultLiveTheta; }

WEB_EXPORT int web_effect(const char* name) {
  static constexpr struct {
    const char* name;
    LiveEffect effect;
  } kEffects[] = {{"none", LiveEffect::kNone},        {"new map", LiveEffect::kNewMap},
                  {"new view", LiveEffect::kNewView}, {"save", LiveEffect::kSave},
                  {"picture", LiveEffect::kPicture},  {"quit", LiveEffect::kQuit}};
  for (const auto& row : kEffects) {
    if (strcmp(name, row.name) == 0)
      return static_cast<int>(row.effect);
  }
  return -1;
}

}  // extern "C"
