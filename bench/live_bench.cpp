// planetview live between two frames: a key that changes the view (the gush
// recompiled at the widest radius) and the next frame made ready for the
// window, which together must fit well inside one refresh; and, beside it,
// a frame alone and a change of seed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "planetview/live.h"

namespace {

struct Live {
  LiveState state;
  std::unique_ptr<LiveScene> scene = std::make_unique<LiveScene>();
  std::vector<uint8_t> screen = std::vector<uint8_t>(kScreenPixels);
  std::vector<uint32_t> colours = std::vector<uint32_t>(kScreenPixels);

  Live() {
    state.seed = 1;
    state.view = {kMaxRadius, 20, 0};
    make_scene_map(state.seed, scene.get());
    std::string error;
    compile_scene_view(state.view, scene.get(), &error);
  }

  void show_frame() {
    draw_scene(state.turn, scene.get(), screen.data());
    colour_screen(screen.data(), colours.data());
    benchmark::DoNotOptimize(colours.data());
    advance_turn(1, &state);
  }
};

void BM_LiveViewChangeAndFrame(benchmark::State& bench) {
  Live live;
  std::string error;
  int step = 0;
  for (auto _ : bench) {
    apply_key(++step % 2 ? LiveKey::kRight : LiveKey::kUp, &live.state);
    if (!compile_scene_view(live.state.view, live.scene.get(), &error))
      bench.SkipWithError(error.c_str());
    live.show_frame();
  }
  bench.counters["gush_bytes"] = static_cast<double>(live.scene->gush_file.size());
}
BENCHMARK(BM_LiveViewChangeAndFrame)->Unit(benchmark::kMillisecond);

void BM_LiveFrame(benchmark::State& bench) {
  Live live;
  for (auto _ : bench)
    live.show_frame();
}
BENCHMARK(BM_LiveFrame)->Unit(benchmark::kMillisecond);

void BM_LiveSeedChangeAndFrame(benchmark::State& bench) {
  Live live;
  for (auto _ : bench) {
    apply_key(LiveKey::kPageUp, &live.state);
    make_scene_map(live.state.seed, live.scene.get());
    live.show_frame();
  }
}
BENCHMARK(BM_LiveSeedChangeAndFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
