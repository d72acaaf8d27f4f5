#include "planetview/live.h"

#include <algorithm>
#include <cstring>

#include "common/options.h"
#include "common/palette.h"
#include "mapgen/map_maker.h"
#include "viewgen/dialogue.h"
#include "viewgen/gush_maker.h"

namespace {

struct KeyName {
  const char* name;
  LiveKey key;
};

constexpr KeyName kKeyNames[] = {
    {"left", LiveKey::kLeft},     {"right", LiveKey::kRight},       {"up", LiveKey::kUp},
    {"down", LiveKey::kDown},     {"plus", LiveKey::kPlus},         {"minus", LiveKey::kMinus},
    {"pageup", LiveKey::kPageUp}, {"pagedown", LiveKey::kPageDown}, {"space", LiveKey::kSpace},
    {"period", LiveKey::kPeriod}, {"comma", LiveKey::kComma},       {"s", LiveKey::kSave},
    {"p", LiveKey::kPicture},     {"q", LiveKey::kQuit},
};

constexpr int kLastTurn = kTurns - 1;

}  // namespace

bool parse_key_script(std::string_view text, std::vector<LiveKey>* keys, std::string* error) {
  keys->clear();
  for (std::string_view word : split_words(text)) {
    const KeyName* found = nullptr;
    for (const KeyName& entry : kKeyNames) {
      if (word == entry.name)
        found = &entry;
    }
    if (!found) {
      *error = quote_word(word) + " is not a key (left right up down plus minus pageup "
               "pagedown space period comma s p q)";
      return false;
    }
    keys->push_back(found->key);
  }
  return true;
}

LiveEffect apply_key(LiveKey key, LiveState* state) {
  ViewParameters& view = state->view;
  switch (key) {
    case LiveKey::kLeft:
      view = settle_view_parameters(view.radius, view.phi, view.theta - kThetaStep);
      return LiveEffect::kNewView;
    case LiveKey::kRight:
      view = settle_view_parameters(view.radius, view.phi, view.theta + kThetaStep);
      return LiveEffect::kNewView;
    case LiveKey::kUp:
      view = settle_view_parameters(view.radius, view.phi + kPhiStep, view.theta);
      return LiveEffect::kNewView;
    case LiveKey::kDown:
      view = settle_view_parameters(view.radius, view.phi - kPhiStep, view.theta);
      return LiveEffect::kNewView;
    case LiveKey::kPlus:
    case LiveKey::kMinus: {
      int step = key == LiveKey::kPlus ? kRadiusStep : -kRadiusStep;
      int radius = std::clamp(view.radius + step, kMinRadius, kMaxRadius);
      if (radius == view.radius)
        return LiveEffect::kNone;
      view.radius = static_cast<int16_t>(radius);
      return LiveEffect::kNewView;
    }
    case LiveKey::kPageUp:
    case LiveKey::kPageDown:
      if (state->map_given)
        return LiveEffect::kNone;
      state->seed = static_cast<uint16_t>(state->seed + (key == LiveKey::kPageUp ? 1 : -1));
      return LiveEffect::kNewMap;
    case LiveKey::kSpace:
      state->paused = !state->paused;
      return LiveEffect::kNone;
    case LiveKey::kPeriod:
    case LiveKey::kComma:
      if (state->paused)
        state->turn = (state->turn + (key == LiveKey::kPeriod ? 1 : kLastTurn)) % kTurns;
      return LiveEffect::kNone;
    case LiveKey::kSave: return LiveEffect::kSave;
    case LiveKey::kPicture: return LiveEffect::kPicture;
    case LiveKey::kQuit: return LiveEffect::kQuit;
  }
  return LiveEffect::kNone;
}

void advance_turn(int columns, LiveState* state) {
  if (!state->paused)
    state->turn = (state->turn + columns % kTurns) % kTurns;
}

void restart_spin(double now, SpinClock* clock) {
  clock->start = now;
  clock->columns = 0;
}

int columns_due(double now, SpinClock* clock) {
  double elapsed = std::max(0.0, now - clock->start);
  int64_t total = static_cast<int64_t>(elapsed * kColumnsPerSecond);
  int64_t due = std::max<int64_t>(0, total - clock->columns);
  clock->columns += due;
  return static_cast<int>(due % kTurns);
}

void make_scene_map(uint16_t seed, LiveScene* scene) {
  make_map(seed, scene->map);
  prepare_display(scene->map, &scene->memory);
}

void set_scene_map(const uint8_t map[kMapSize], LiveScene* scene) {
  memcpy(scene->map, map, kMapSize);
  prepare_display(scene->map, &scene->memory);
}

bool compile_scene_view(const ViewParameters& view, LiveScene* scene, std::string* error) {
  std::vector<uint8_t> buffer;
  if (!make_gush(view, &scene->table, &buffer, error))
    return false;
  GushFault fault;
  Gush gush;
  if (!read_gush(buffer.data(), buffer.size(), &gush, &fault)) {
    *error = "the compiled gush breaks its structure at offset " + std::to_string(fault.offset) +
             ": " + fault.message;
    return false;
  }
  scene->gush_file = std::move(buffer);
  scene->gush = std::move(gush);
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

std::string mapgen_command(uint16_t seed) { return "mapgen --seed " + std::to_string(seed); }

std::string viewgen_command(const ViewParameters& view) {
  return "viewgen --radius " + std::to_string(view.radius) + " --phi " +
         std::to_string(view.phi) + " --theta " + std::to_string(view.theta);
}

bool apply_scene_key(LiveKey key, LiveState* state, LiveScene* scene, LiveEffect* effect,
                     std::string* error) {
  LiveEffect made = apply_key(key, state);
  if (effect)
    *effect = made;
  if (made == LiveEffect::kNewMap)
    make_scene_map(state->seed, scene);
  if (made == LiveEffect::kNewView)
    return compile_scene_view(state->view, scene, error);
  return true;
}

std::string live_title(const LiveState& state, const std::string& map_path) {
  std::string title = "planetview live: ";
  title += state.map_given ? map_path : "seed " + std::to_string(state.seed);
  title += ", R " + std::to_string(state.view.radius) + ", phi " + std::to_string(state.view.phi) +
           ", theta " + std::to_string(state.view.theta) + ", turn " + std::to_string(state.turn);
  if (state.paused)
    title += " (paused)";
  return title;
}
