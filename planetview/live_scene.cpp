/*
 * Keeps a scene's map, decoded gush and display memory in step and paces its spin. A map is handed
 * to the display memory as soon as it changes, a view is compiled and read back before it replaces
 * the old gush, and drawing runs that gush over the memory and reads the screen out of it. The
 * clock remembers the columns already handed out, so uneven calls still add up to the right pace.
 */
#include "planetview/live_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/palette.h"
#include "gush/cycles.h"
#include "gush/format.h"
#include "mapgen/map_maker.h"
#include "viewgen/gush_maker.h"

void restart_spin(double now, SpinClock* clock) {
  clock->start = now;
  clock->columns = 0;
}

int columns_due(double now, SpinClock* clock) {
  double elapsed = std::max(0.0, now - clock->start);
  int64_t total = static_cast<int64_t>(elapsed * kColumnsPerSecond);
  if (clock->machine_fps > 0) {
    // The refreshes since the start, and the frames drawn by the last of them.
    double refreshes = std::floor(elapsed * refresh_hz());
    // At 35 frames a second a first frame takes just over two refreshes, so its column falls due
    // at the third.
    double drawn = std::floor(refreshes / refresh_hz() * clock->machine_fps);
    total = static_cast<int64_t>(std::min(refreshes, drawn));
  }
  // A time before the start, or a lowered pace, gives no columns rather than negative ones.
  int64_t due = std::max<int64_t>(0, total - clock->columns);
  clock->columns += due;
  return static_cast<int>(due % kTurns);
}

void tick_spin(double now, SpinClock* clock, LiveState* state) {
  if (state->paused)
    restart_spin(now, clock);
  else
    advance_turn(columns_due(now, clock), state);
}

void make_scene_map(uint16_t seed, LiveScene* scene) {
  make_map(seed, scene->map);
  prepare_display(scene->map, &scene->memory);
}

void set_scene_map(const uint8_t map[kMapSize], LiveScene* scene) {
  memcpy(scene->map, map, kMapSize);
  // Drawing reads the display memory, not the map, so a changed map shows only after this.
  prepare_display(scene->map, &scene->memory);
}

bool compile_scene_view(const ViewParameters& view, LiveScene* scene, std::string* error) {
  std::vector<uint8_t> buffer;
  if (!make_gush(view, &scene->table, &buffer, error))
    return false;
  GushFault fault;
  Gush gush;
  if (!read_gush(buffer.data(), buffer.size(), &gush, &fault)) {
    *error = "the compiled gush breaks its structure at offset " + std::to_string(fault.offset) + ": " +
             fault.message;
    return false;
  }
  // Both are replaced together after decoding succeeds, so a failure keeps the previous pair.
  scene->gush_file = std::move(buffer);
  scene->gush = std::move(gush);
  return true;
}

bool apply_scene_key(LiveKey key, LiveState* state, LiveScene* scene, LiveEffect* effect,
                     std::string* error) {
  LiveEffect made = apply_key(key, state);
  // Set before the remake, so the caller learns the effect even when compiling fails.
  if (effect)
    *effect = made;
  if (made == LiveEffect::kNewMap)
    make_scene_map(state->seed, scene);
  if (made == LiveEffect::kNewView)
    return compile_scene_view(state->view, scene, error);
  return true;
}

void draw_scene(int turn, LiveScene* scene, uint8_t screen[kScreenPixels]) {
  draw_screen(scene->gush, turn, &scene->memory);
  read_screen(scene->memory, 0, 0, kScreenWidth, kScreenHeight, screen);
}

void colour_screen(const uint8_t screen[kScreenPixels], uint32_t argb[kScreenPixels]) {
  uint32_t colours[kPaletteSize];
  for (int i = 0; i < kPaletteSize; ++i) {
    uint8_t rgb[3];
    palette_rgb(i, rgb);
    colours[i] = 0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
  }
  for (int i = 0; i < kScreenPixels; ++i)
    argb[i] = colours[screen[i]];
}
