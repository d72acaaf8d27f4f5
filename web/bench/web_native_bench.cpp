// The native side of the web benchmark: every call of the page's C
// interface, built for Linux, timed as web_bench.mjs times the same calls in
// the WebAssembly module. Prints one line a call: its name, the calls a
// round makes, and the median time of one call in microseconds over the
// rounds; web_bench.mjs makes the same rounds of the same calls.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "web/planet_web.h"

namespace {

// An odd count gives the sorted times a true middle: with 9 rounds it is index 4, with four rounds
// below it and four above.
constexpr int kRounds = 9;

// What a call's result leaves behind, so that no call is left out.
volatile double sink;

// One row of the benchmark. run is a plain function pointer, so a row's lambda can capture nothing
// and works through the arguments, sink and map_file; i is the repetition within the round, from
// which a row may vary its arguments.
struct Call {
  const char* name;
  int reps;
  void (*run)(int i);
};

// The map that the web_open_map row hands back to the interface. main fills it with sizeof
// map_file bytes read from web_map_file(), so it must not be larger than the map behind that
// pointer.
uint8_t map_file[32768];

// A row's time covers its whole lambda: the web_key_name row also pays for the web_key_count call
// in its modulo. Where i picks the arguments, the low bits make the mix; web_set_value goes
// through theta -45, phi -45, theta 9999999999 and phi 9999999999 for i = 0, 1, 2, 3, so short and
// reduced numbers are both timed.
const Call kCalls[] = {
    {"web_start", 10, [](int i) { sink = web_start(i, 64, 20, 0); }},
    {"web_clock_seed", 1000000, [](int) { sink = web_clock_seed(); }},
    {"web_set_seed", 20, [](int i) { sink = web_set_seed(i); }},
    {"web_set_view", 100, [](int i) { sink = web_set_view(64, i % 360, -i % 360); }},
    {"web_open_map", 200, [](int) { sink = web_open_map("TALU.DAT", map_file, sizeof map_file); }},
    {"web_set_value", 100,
     [](int i) { sink = web_set_value(i & 1 ? "phi" : "theta", i & 2 ? "9999999999" : "-45"); }},
    {"web_open_link", 100,
     [](int i) { sink = web_open_link(i & 1 ? "#seed=1&radius=48&phi=23" : "#seed=1&radius=64&phi=20", 0); }},
    {"web_set_turn", 1000000, [](int i) { web_set_turn(i); }},
    {"web_set_paused", 1000000, [](int i) { web_set_paused(i & 1, i * 0.001); }},
    {"web_press", 1000000, [](int i) { sink = web_press("space", i * 0.001); }},
    {"web_key_count", 1000000, [](int) { sink = web_key_count(); }},
    {"web_key_name", 1000000, [](int i) { sink = web_key_name(i % web_key_count())[0]; }},
    {"web_key_page_key", 1000000, [](int i) { sink = web_key_page_key(i % web_key_count(), 0)[0]; }},
    {"web_key_once", 1000000, [](int i) { sink = web_key_once(i % web_key_count()); }},
    {"web_tick", 1000000, [](int i) { sink = web_tick(i * 0.001); }},
    {"web_seed", 1000000, [](int) { sink = web_seed(); }},
    {"web_radius", 1000000, [](int) { sink = web_radius(); }},
    {"web_phi", 1000000, [](int) { sink = web_phi(); }},
    {"web_theta", 1000000, [](int) { sink = web_theta(); }},
    {"web_turn", 1000000, [](int) { sink = web_turn(); }},
    {"web_paused", 1000000, [](int) { sink = web_paused(); }},
    {"web_map_given", 1000000, [](int) { sink = web_map_given(); }},
    {"web_draw_screen", 1000,
     [](int i) {
       // A new turn for each repetition, so that successive drawings are not of the same picture.
       // web_set_turn folds i into the range, and its own small cost is part of this row.
       web_set_turn(i);
       sink = web_draw_screen()[0];
     }},
    {"web_draw_map", 1000, [](int) { sink = web_draw_map()[0]; }},
    {"web_map_file", 1000000, [](int) { sink = web_map_file()[0]; }},
    {"web_gush_file", 1000000, [](int) { sink = web_gush_file()[0]; }},
    {"web_gush_size", 1000000, [](int) { sink = static_cast<double>(web_gush_size()); }},
    {"web_mapgen_command", 1000000, [](int) { sink = web_mapgen_command()[0]; }},
    {"web_viewgen_command", 1000000, [](int) { sink = web_viewgen_command()[0]; }},
    {"web_cycles", 1000, [](int) { sink = web_cycles()[0]; }},
    {"web_title", 1000000, [](int) { sink = web_title("TALU.DAT")[0]; }},
    {"web_shown_fps", 1000, [](int i) { sink = web_shown_fps(i % 3); }},
    {"web_error", 1000000, [](int) { sink = web_error()[0]; }},
    {"web_screen_width", 1000000, [](int) { sink = web_screen_width(); }},
    {"web_screen_height", 1000000, [](int) { sink = web_screen_height(); }},
    {"web_map_width", 1000000, [](int) { sink = web_map_width(); }},
    {"web_map_height", 1000000, [](int) { sink = web_map_height(); }},
    {"web_map_file_size", 1000000, [](int) { sink = web_map_file_size(); }},
    {"web_turns", 1000000, [](int) { sink = web_turns(); }},
    {"web_min_radius", 1000000, [](int) { sink = web_min_radius(); }},
    {"web_max_radius", 1000000, [](int) { sink = web_max_radius(); }},
    {"web_radius_step", 1000000, [](int) { sink = web_radius_step(); }},
    {"web_max_angle", 1000000, [](int) { sink = web_max_angle(); }},
    {"web_default_radius", 1000000, [](int) { sink = web_default_radius(); }},
    {"web_default_phi", 1000000, [](int) { sink = web_default_phi(); }},
    {"web_default_theta", 1000000, [](int) { sink = web_default_theta(); }},
    {"web_effect", 1000000, [](int) { sink = web_effect("picture"); }},
    {"web_set_machine", 1000, [](int i) { sink = web_set_machine(i % 4 - 1, i * 0.001); }},
    {"web_machine", 1000000, [](int) { sink = web_machine(); }},
    {"web_machine_fps", 1000, [](int) { sink = web_machine_fps(); }},
    {"web_dosbox_cycles", 1000, [](int i) { sink = web_dosbox_cycles(i % 3); }},
    {"web_fit", 10, [](int) { sink = web_fit("8088:35"); }},
    {"web_fit_line", 1000000, [](int) { sink = web_fit_line()[0]; }},
    {"web_link_dos", 1000000, [](int) { sink = web_link_dos(); }},
    {"web_spin_frames", 1000000, [](int) { sink = web_spin_frames(); }},
    {"web_spin_delay_ms", 1000000, [](int) { sink = web_spin_delay_ms(); }},
    {"web_spin_turn", 1000000, [](int i) { sink = web_spin_turn(i % 64, 64); }},
    {"web_disc_side", 1000000, [](int) { sink = web_disc_side(); }},
    {"web_draw_disc", 1000, [](int i) { sink = web_draw_disc(i)[0]; }},
    {"web_palette", 100000, [](int) { sink = web_palette()[0]; }},
    {"web_palette_size", 1000000, [](int) { sink = web_palette_size(); }},
};

}  // namespace

// Runs the rows one after another on the single run behind the interface, which is why each row
// first puts that run back to a known state.
int main() {
  // This start has to come before the copy below, as it makes the map that web_map_file points to.
  web_start(1, 64, 20, 0);
  // A copy is taken because web_map_file points into the run's own scene, which the timed calls
  // rewrite; from map_file, web_open_map reads the same bytes in every repetition.
  std::copy(web_map_file(), web_map_file() + sizeof map_file, map_file);
  for (const Call& call : kCalls) {
    // Every call starts from the same run: seed 1, radius 64, tilt 20, paused.
    web_start(1, 64, 20, 0);
    // The clock is restarted at second 0, from which the rows' own times of i * 0.001 count
    // upwards.
    web_set_paused(1, 0);
    // An untimed round first, as the page's side makes one.
    for (int i = 0; i < call.reps; ++i)
      call.run(i);
    // One entry a round, each already divided down to the microseconds of a single call.
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
      // The clock is read around the whole round and not around each call, so the cost of reading
      // it is spread over all the repetitions. A round of 1000000 calls that takes 5000
      // microseconds is entered as 0.005.
      auto start = std::chrono::steady_clock::now();
      // i begins at 0 again, so every round passes the same arguments, but the run itself carries
      // over from the round before.
      for (int i = 0; i < call.reps; ++i)
        call.run(i);
      std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
      times.push_back(spent.count() / call.reps);
    }
    // Sorted for the median: a single round slowed by other work on the machine lands at the end
    // and does not shift the middle value, as it would shift a mean.
    std::sort(times.begin(), times.end());
    // Four decimals of a microsecond resolve a tenth of a nanosecond, which the rows for plain
    // getters need.
    printf("%s %d %.4f\n", call.name, call.reps, times[kRounds / 2]);
  }
  return 0;
}
