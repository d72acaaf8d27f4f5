// Times the wide map: a seed's 8000 faults struck as great circles on a
// W x W/2 grid, settled and rescaled row by row into classes, at the widths
// the page saves and at the widest.
#include <benchmark/benchmark.h>

#include <vector>

#include "mapgen/wide_map.h"

namespace {

void BM_StrikeAndRescale(benchmark::State& state) {
  int width = static_cast<int>(state.range(0));
  WideHeights heights;
  std::vector<uint8_t> row(static_cast<size_t>(width));
  for (auto _ : state) {
    strike_wide_heights(1, width, &heights);
    for (int r = 0; r < heights.height; ++r)
      classify_wide_row(heights, r, row.data());
    benchmark::DoNotOptimize(row.data());
  }
  state.counters["cells"] = static_cast<double>(heights.cells.size());
}
BENCHMARK(BM_StrikeAndRescale)->Arg(256)->Arg(2048)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
