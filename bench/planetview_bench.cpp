// The preview tool's spin: 256 frames of the widest disc, drawn through the
// gush runner and encoded as a looping GIF, and the drawing alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gush/format.h"
#include "gush/reader.h"
#include "planetview/commands.h"
#include "planetview/pictures.h"
#include "tests/support/console_capture.h"
#include "viewgen/compile.h"
#include "viewgen/sampling.h"

namespace {

constexpr int kRadius = kMaxRadius;
constexpr int kFrames = 256;

struct Inputs {
  Gush gush{};
  std::vector<uint8_t> map;
};

const Inputs& inputs() {
  static Inputs made = [] {
    Inputs in;
    static PixelTable table;
    {
      ConsoleCapture quiet;
      sample_sphere(kRadius, 20, 0, &table);
    }
    std::vector<uint8_t> buffer(kGushBufferSize);
    uint16_t length = 0;
    generate_gush(kRadius, table, buffer.data(), &length);
    read_gush(buffer.data(), length, &in.gush, nullptr);
    in.map.resize(kMapSize);
    for (uint32_t i = 0; i < in.map.size(); ++i)
      in.map[i] = static_cast<uint8_t>(1 + (i * 2654435761u >> 13) % 80);
    return in;
  }();
  return made;
}

void BM_Spin256Frames(benchmark::State& state) {
  const Inputs& in = inputs();
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> gif;
    std::string error;
    if (!encode_spin(in.gush, in.map.data(), kFrames, 40, 1, &gif, &error))
      state.SkipWithError(error.c_str());
    bytes = gif.size();
    benchmark::DoNotOptimize(gif.data());
  }
  state.counters["gif_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Spin256Frames)->Unit(benchmark::kMillisecond);

void BM_Draw256Frames(benchmark::State& state) {
  const Inputs& in = inputs();
  DisplayMemory memory;
  prepare_display(in.map.data(), &memory);
  std::vector<uint8_t> pixels(2 * kRadius * 2 * kRadius);
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f)
      draw_disc(in.gush, spin_turn(f, kFrames), 1, &memory, pixels.data());
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_Draw256Frames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
