#include "web/planet_web.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/map_file.h"
#include "common/options.h"
#include "common/palette.h"
#include "common/screen.h"
#include "gush/format.h"
#include "mapgen/map_maker.h"
#include "planetview/cycles.h"
#include "planetview/import_core.h"
#include "planetview/input_files.h"
#include "planetview/live.h"
#include "planetview/options.h"
#include "planetview/pictures.h"
#include "planetview/wide_pictures.h"
#include "viewgen/dialogue.h"
#include "viewgen/fit.h"
#include "viewgen/options.h"
#include "web/page_values.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define WEB_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define WEB_EXPORT
#endif

namespace {

constexpr int kRgbaBytes = 4;
constexpr int kLastSeed = UINT16_MAX;

// A picture being imported, or the last one, whose sums stay for its map to
// be classed again.
struct ImportedPicture {
  std::unique_ptr<HeightSums> sums;
  uint32_t rows_added = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

struct Run {
  LiveRun live;
  bool link_dos = false;  // the last link opened asked for the DOS panel
  ImportedPicture imported;
  uint8_t screen[kScreenPixels];
  uint8_t screen_rgba[kScreenPixels * kRgbaBytes];
  uint8_t map_rgba[kMapSize * kRgbaBytes];
  std::vector<uint8_t> disc;
  uint8_t palette[kPaletteSize * 3];
  std::string text;
  std::string fit_line;
  std::string error;
  std::vector<uint8_t> picture;
};

Run& run() {
  static std::unique_ptr<Run> the_run = std::make_unique<Run>();
  return *the_run;
}

// Four pixels' colours as one value, stored at once: one 16-byte store on
// x86-64 and in WebAssembly alike. Eight indices are read as one word, the
// first in its low byte.
typedef uint32_t Colours4 __attribute__((vector_size(16)));
static_assert(std::endian::native == std::endian::little);

void colour_rgba(const uint8_t* indices, int count, uint8_t* rgba) {
  uint32_t colours[kPaletteSize];
  for (int i = 0; i < kPaletteSize; ++i) {
    uint8_t colour[kRgbaBytes];
    palette_rgb(i, colour);
    colour[3] = 0xFF;
    memcpy(&colours[i], colour, kRgbaBytes);
  }
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t eight;
    memcpy(&eight, indices + i, sizeof eight);
    auto at = [&](int n) { return colours[(eight >> (8 * n)) & 0xFF]; };
    Colours4 low = {at(0), at(1), at(2), at(3)};
    Colours4 high = {at(4), at(5), at(6), at(7)};
    memcpy(rgba + i * kRgbaBytes, &low, sizeof low);
    memcpy(rgba + (i + 4) * kRgbaBytes, &high, sizeof high);
  }
  for (; i < count; ++i)
    memcpy(rgba + i * kRgbaBytes, &colours[indices[i]], kRgbaBytes);
}

const char* hand_out(std::string text) {
  run().text = std::move(text);
  return run().text.c_str();
}

int compile_view(const ViewParameters& view) {
  Run& r = run();
  r.live.state.view = view;
  return compile_scene_view(view, &r.live.scene, &r.error) ? 1 : 0;
}

bool is_key(int key) { return key >= 0 && key < kLiveKeyCount; }

void show_seed(uint16_t seed) {
  LiveRun& live = run().live;
  run().imported = ImportedPicture();
  live.state.map_given = false;
  live.state.seed = seed;
  make_scene_map(seed, &live.scene);
}

// What a link gives for value: its number, the run's own for a refused
// part, otherwise the default.
int linked(const PageLink& link, PageValue value, int current, int fallback) {
  int index = static_cast<int>(value);
  if (link.given[index])
    return link.number[index];
  return link.refused[index] ? current : fallback;
}

}  // namespace

extern "C" {

WEB_EXPORT int web_start(int seed, int radius, int phi, int theta) {
  Run& r = run();
  LiveState start;
  start.seed = static_cast<uint16_t>(seed);
  start.view = settle_view_parameters(radius, phi, theta);
  r.imported = ImportedPicture();
  return start_live_run(start, nullptr, &r.live, &r.error) ? 1 : 0;
}

WEB_EXPORT int web_clock_seed(void) { return clock_seed(); }

WEB_EXPORT int web_set_seed(int seed) {
  Run& r = run();
  if (seed < 0 || seed > kLastSeed) {
    r.error = "the seed is a number from 0 to 65535";
    return 0;
  }
  show_seed(static_cast<uint16_t>(seed));
  return 1;
}

WEB_EXPORT int web_set_value(const char* name, const char* text) {
  Run& r = run();
  PageValue value = PageValue::kPaused;
  if (!find_page_value(name, &value) || value == PageValue::kPaused || value == PageValue::kMachine ||
      value == PageValue::kDos) {
    r.error = "no field is named " + quote_word(name);
    return 0;
  }
  int number = 0;
  if (!read_page_value(value, text, &number, &r.error))
    return 0;
  ViewParameters view = r.live.state.view;
  switch (value) {
    case PageValue::kSeed: show_seed(static_cast<uint16_t>(number)); return 1;
    case PageValue::kRadius: return compile_view(settle_view_parameters(number, view.phi, view.theta));
    case PageValue::kPhi: return compile_view(settle_view_parameters(view.radius, number, view.theta));
    case PageValue::kTheta: return compile_view(settle_view_parameters(view.radius, view.phi, number));
    case PageValue::kTurn: web_set_turn(number); return 1;
    case PageValue::kPaused:
    case PageValue::kMachine:
    case PageValue::kDos: break;
  }
  return 0;
}

WEB_EXPORT int web_open_link(const char* fragment, double now_seconds) {
  Run& r = run();
  PageLink link;
  std::string faults = read_page_link(fragment, &link);
  LiveState& s = r.live.state;
  int seed_index = static_cast<int>(PageValue::kSeed);
  if (link.given[seed_index] || !link.refused[seed_index])
    show_seed(static_cast<uint16_t>(linked(link, PageValue::kSeed, s.seed, clock_seed())));
  s.turn = linked(link, PageValue::kTurn, s.turn, 0);
  s.paused = linked(link, PageValue::kPaused, s.paused ? 1 : 0, 0) == 1;
  r.link_dos = linked(link, PageValue::kDos, 0, 0) == 1;
  restart_spin(now_seconds, &r.live.clock);
  int ok =
      compile_view(settle_view_parameters(linked(link, PageValue::kRadius, s.view.radius, kDefaultLiveRadius),
                                          linked(link, PageValue::kPhi, s.view.phi, kDefaultLivePhi),
                                          linked(link, PageValue::kTheta, s.view.theta, kDefaultLiveTheta)));
  // The machine's pace is that of the view just compiled.
  set_live_machine(linked(link, PageValue::kMachine, r.live.machine + 1, 0) - 1, now_seconds, &r.live);
  if (faults.empty())
    return ok;
  r.error = faults;
  return 0;
}

WEB_EXPORT int web_link_dos(void) { return run().link_dos ? 1 : 0; }

WEB_EXPORT int web_set_view(int radius, int phi, int theta) {
  return compile_view(settle_view_parameters(radius, phi, theta));
}

WEB_EXPORT int web_open_map(const char* name, const uint8_t* data, size_t size) {
  Run& r = run();
  uint8_t map[kMapSize];
  if (!check_map(name, data, size, map, &r.error))
    return 0;
  r.imported = ImportedPicture();
  r.live.state.map_given = true;
  set_scene_map(map, &r.live.scene);
  return 1;
}

WEB_EXPORT int web_import_start(const char* name, uint32_t width, uint32_t height, int stretch) {
  Run& r = run();
  std::string reason;
  if (check_picture_size(width, height, stretch != 0, &reason) != ImportResult::kDone) {
    r.error = quote_name(name) + ": " + reason;
    return 0;
  }
  SampleLayout layout;
  layout.width = width;
  layout.height = height;
  layout.channels = kRgbaBytes;
  layout.sample_bytes = 1;
  r.imported.sums = std::make_unique<HeightSums>(layout);
  r.imported.rows_added = 0;
  r.imported.width = width;
  r.imported.height = height;
  return 1;
}

WEB_EXPORT void web_import_rows(const uint8_t* rgba, uint32_t rows) {
  ImportedPicture& picture = run().imported;
  if (!picture.sums)
    return;
  const size_t row_bytes = size_t{picture.width} * kRgbaBytes;
  for (uint32_t i = 0; i < rows && picture.rows_added < picture.height; ++i, ++picture.rows_added)
    picture.sums->add_row(rgba + i * row_bytes, picture.width, 0, 1, picture.rows_added);
}

WEB_EXPORT int web_import_end(int sea_level) {
  Run& r = run();
  if (!r.imported.sums || r.imported.rows_added != r.imported.height) {
    r.error = "no picture to make a map of";
    return 0;
  }
  uint8_t map[kMapSize];
  r.imported.sums->classify(sea_level < 0 ? -1 : sea_level, map);
  r.live.state.map_given = true;
  set_scene_map(map, &r.live.scene);
  return 1;
}

WEB_EXPORT void web_set_turn(int turn) { run().live.state.turn = ((turn % kTurns) + kTurns) % kTurns; }

WEB_EXPORT void web_set_paused(int paused, double now_seconds) {
  Run& r = run();
  r.live.state.paused = paused != 0;
  restart_spin(now_seconds, &r.live.clock);
}

WEB_EXPORT int web_press(const char* name, double now_seconds) {
  Run& r = run();
  std::vector<LiveKey> keys;
  std::string error;
  if (!parse_key_script(name, &keys, &error) || keys.size() != 1)
    return -1;
  LiveEffect effect = LiveEffect::kNone;
  if (!press_live_key(keys[0], now_seconds, &r.live, &effect, &r.error))
    return -1;
  return static_cast<int>(effect);
}

WEB_EXPORT int web_tick(double now_seconds) {
  Run& r = run();
  tick_live_run(now_seconds, &r.live);
  return r.live.state.turn;
}

WEB_EXPORT int web_key_count(void) { return kLiveKeyCount; }

WEB_EXPORT const char* web_key_name(int key) {
  return is_key(key) ? live_key_row(static_cast<LiveKey>(key)).name : "";
}

WEB_EXPORT const char* web_key_page_key(int key, int n) {
  if (!is_key(key) || n < 0)
    return "";
  const auto& page_keys = live_key_row(static_cast<LiveKey>(key)).page_keys;
  if (static_cast<size_t>(n) >= page_keys.size() || !page_keys[static_cast<size_t>(n)])
    return "";
  return page_keys[static_cast<size_t>(n)];
}

WEB_EXPORT int web_key_once(int key) {
  return is_key(key) && live_key_row(static_cast<LiveKey>(key)).once ? 1 : 0;
}

WEB_EXPORT int web_seed(void) { return run().live.state.seed; }
WEB_EXPORT int web_radius(void) { return run().live.state.view.radius; }
WEB_EXPORT int web_phi(void) { return run().live.state.view.phi; }
WEB_EXPORT int web_theta(void) { return run().live.state.view.theta; }
WEB_EXPORT int web_turn(void) { return run().live.state.turn; }
WEB_EXPORT int web_paused(void) { return run().live.state.paused ? 1 : 0; }
WEB_EXPORT int web_map_given(void) { return run().live.state.map_given ? 1 : 0; }

WEB_EXPORT const uint8_t* web_draw_screen(void) {
  Run& r = run();
  draw_live_run(&r.live, r.screen);
  colour_rgba(r.screen, kScreenPixels, r.screen_rgba);
  return r.screen_rgba;
}

WEB_EXPORT const uint8_t* web_draw_map(void) {
  Run& r = run();
  // The map picture at scale 1 is the map's own bytes, row by row.
  colour_rgba(r.live.scene.map, kMapSize, r.map_rgba);
  return r.map_rgba;
}

WEB_EXPORT const uint8_t* web_map_file(void) { return run().live.scene.map; }
WEB_EXPORT const uint8_t* web_gush_file(void) { return run().live.scene.gush_file.data(); }
WEB_EXPORT size_t web_gush_size(void) { return run().live.scene.gush_file.size(); }

WEB_EXPORT const char* web_mapgen_command(void) {
  return hand_out(mapgen_command_line(run().live.state.seed));
}
WEB_EXPORT const char* web_viewgen_command(void) {
  return hand_out(viewgen_command_line(run().live.state.view));
}
WEB_EXPORT const char* web_cycles(void) { return hand_out(describe_cycles(run().live.scene.gush)); }
WEB_EXPORT const char* web_title(const char* map_name) {
  return hand_out(live_title(run().live.state, map_name));
}
WEB_EXPORT double web_shown_fps(int cpu) {
  if (cpu < 0 || cpu >= kCpuCount)
    return 0;
  return estimate_frame(run().live.scene.gush, static_cast<Cpu>(cpu)).shown_fps;
}

WEB_EXPORT int web_set_machine(int machine, double now_seconds) {
  return set_live_machine(machine, now_seconds, &run().live) ? 1 : 0;
}
WEB_EXPORT int web_machine(void) { return run().live.machine; }
WEB_EXPORT double web_machine_fps(void) { return live_machine_fps(run().live); }

WEB_EXPORT int web_fit(const char* text) {
  Run& r = run();
  int unused = 0;
  FitTarget target;
  if (!check_option_value(kFitOption, text, &unused, &r.error) || !parse_fit_target(text, &target))
    return 0;
  const ViewParameters& view = r.live.state.view;
  Fit fit = fit_radius(view.phi, view.theta, target);
  if (!fit.reached) {
    r.error = describe_fit(target, fit);
    return 0;
  }
  r.fit_line = describe_fit(target, fit);
  return compile_view(view_parameters(fit.radius, view.phi, view.theta));
}

WEB_EXPORT const char* web_fit_line(void) { return run().fit_line.c_str(); }

WEB_EXPORT int web_dosbox_cycles(int cpu) {
  if (cpu < 0 || cpu >= kCpuCount)
    return 0;
  const Gush& gush = run().live.scene.gush;
  return static_cast<int>(frame_instructions(gush) / estimate_frame(gush, static_cast<Cpu>(cpu)).frame_ms +
                          0.5);
}

WEB_EXPORT int web_spin_frames(void) { return kDefaultFrames; }
WEB_EXPORT int web_spin_delay_ms(void) { return kDefaultDelayMs; }
WEB_EXPORT int web_spin_turn(int frame, int frames) {
  if (frames < kMinFrames || frames > kMaxFrames || frame < 0 || frame >= frames)
    return 0;
  return spin_turn(frame, frames);
}
WEB_EXPORT int web_disc_side(void) { return disc_side(run().live.scene.gush, 1); }

WEB_EXPORT const uint8_t* web_draw_disc(int turn) {
  Run& r = run();
  int side = disc_side(r.live.scene.gush, 1);
  r.disc.resize(static_cast<size_t>(side) * static_cast<size_t>(side));
  draw_disc(r.live.scene.gush, ((turn % kTurns) + kTurns) % kTurns, 1, &r.live.scene.memory, r.disc.data());
  return r.disc.data();
}

WEB_EXPORT const uint8_t* web_palette(void) {
  Run& r = run();
  for (int i = 0; i < kPaletteSize; ++i)
    palette_rgb(i, r.palette + 3 * i);
  return r.palette;
}
WEB_EXPORT int web_palette_size(void) { return kPaletteSize; }

WEB_EXPORT const char* web_error(void) { return run().error.c_str(); }

WEB_EXPORT int web_screen_width(void) { return kScreenWidth; }
WEB_EXPORT int web_screen_height(void) { return kScreenHeight; }
WEB_EXPORT int web_map_width(void) { return kMapColumns; }
WEB_EXPORT int web_map_height(void) { return kMapRows; }
WEB_EXPORT int web_make_wide_map(int width, int heights) {
  Run& r = run();
  r.picture.clear();
  if (width < kNarrowestWidth || width > kWidestWidth || width % 2 != 0) {
    r.error = "the width is an even number from " + std::to_string(kNarrowestWidth) + " to " +
              std::to_string(kWidestWidth) + ", not " + std::to_string(width);
    return 0;
  }
  const LiveState& state = r.live.state;
  if (state.map_given) {
    if (heights) {
      r.error = "a map file holds height classes, not heights";
      return 0;
    }
    encode_scaled_map(r.live.scene.map, width, &r.picture);
  } else if (heights) {
    encode_wide_heights(state.seed, width, &r.picture);
  } else {
    encode_wide_map(state.seed, width, &r.picture);
  }
  return 1;
}

WEB_EXPORT int web_make_globe(int size) {
  Run& r = run();
  r.picture.clear();
  if (size < kMinGlobeSize || size > kMaxGlobeSize) {
    r.error = "the size is a number from " + std::to_string(kMinGlobeSize) + " to " +
              std::to_string(kMaxGlobeSize) + ", not " + std::to_string(size);
    return 0;
  }
  const LiveState& state = r.live.state;
  GlobeView view = {.radius = state.view.radius,
                    .phi = state.view.phi,
                    .theta = state.view.theta,
                    .turn = state.turn,
                    .size = size};
  if (state.map_given)
    encode_globe(r.live.scene.map, kMapColumns, view, &r.picture);
  else
    encode_seed_globe(state.seed, view, &r.picture);
  return 1;
}

WEB_EXPORT const uint8_t* web_picture(void) { return run().picture.data(); }
WEB_EXPORT size_t web_picture_size(void) { return run().picture.size(); }

WEB_EXPORT int web_map_file_size(void) { return kMapSize; }
WEB_EXPORT int web_turns(void) { return kTurns; }
WEB_EXPORT int web_min_radius(void) { return kMinRadius; }
WEB_EXPORT int web_max_radius(void) { return kMaxRadius; }
WEB_EXPORT int web_radius_step(void) { return kRadiusStep; }
WEB_EXPORT int web_max_angle(void) { return kAnglePeriod - 1; }
WEB_EXPORT int web_default_radius(void) { return kDefaultLiveRadius; }
WEB_EXPORT int web_default_phi(void) { return kDefaultLivePhi; }
WEB_EXPORT int web_default_theta(void) { return kDefaultLiveTheta; }

WEB_EXPORT int web_effect(const char* name) {
  for (int effect = 0; effect < kLiveEffectCount; ++effect) {
    if (strcmp(name, live_effect_name(static_cast<LiveEffect>(effect))) == 0)
      return effect;
  }
  return -1;
}

}  // extern "C"
