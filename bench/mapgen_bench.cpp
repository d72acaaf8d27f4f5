// Times the map maker's fracture run two ways: with strike_fault recording
// strikes and the grid settled once (what mapgen does), and with the
// straightforward strike that adds the magnitude cell by cell, 2 * 64 * 127
// additions per strike. Checks once that both give the same grid.
//
// With --baseline-map FILE [--seed N] it instead makes one whole map the
// cell-by-cell way and writes it to FILE, so that the instruction counts of
// whole runs can be compared:
//   valgrind --tool=callgrind mapgen --seed 1 -q
//   valgrind --tool=callgrind mapgen_bench --baseline-map TALU.DAT --seed 1
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/console.h"
#include "mapgen/fracture.h"
#include "mapgen/heights.h"
#include "mapgen/map_writer.h"
#include "mapgen/rand15.h"
#include "mapgen/rescale.h"
#include "mapgen/riffs.h"
#include "testing/cell_strike.h"
#include "testing/console_capture.h"

namespace {

constexpr uint16_t kBenchSeed = 1;
HeightGrid cell_grid;

// run_fractures with the cell-by-cell strike, without the console lines.
int16_t run_fractures_cell_by_cell(uint16_t seed) {
  memset(cell_grid, 0, sizeof cell_grid);
  int16_t base_level = 0;
  seed_rand15(seed);
  compose_riffs();
  for (int q = kStrikeCount; q >= 1; --q) {
    Fault fault = draw_fault(q);
    if (fault.moves_base_level)
      base_level = static_cast<int16_t>(base_level - fault.magnitude);
    strike_cell_by_cell(cell_grid, fault.profile, fault.magnitude, static_cast<int16_t>(fault.crest_column));
  }
  return base_level;
}

int16_t run_fractures_settled(uint16_t seed) {
  clear_heights();
  int16_t base_level = run_fractures(seed);
  settled_heights();
  return base_level;
}

void BM_FractureRunSettled(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(run_fractures_settled(kBenchSeed));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FractureRunSettled)->Unit(benchmark::kMillisecond);

void BM_FractureRunCellByCell(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(run_fractures_cell_by_cell(kBenchSeed));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FractureRunCellByCell)->Unit(benchmark::kMillisecond);

bool same_grids() {
  int16_t settled_base = run_fractures_settled(kBenchSeed);
  int16_t cell_base = run_fractures_cell_by_cell(kBenchSeed);
  return settled_base == cell_base && memcmp(settled_heights(), cell_grid, sizeof cell_grid) == 0;
}

int make_baseline_map(const char* name, uint16_t seed) {
  set_console_quiet(true);
  int16_t base_level = run_fractures_cell_by_cell(seed);
  clear_heights();
  memcpy(settled_heights(), cell_grid, sizeof cell_grid);
  std::string error;
  if (!make_map_file(base_level, name, &error)) {
    fprintf(stderr, "mapgen_bench: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && strcmp(argv[1], "--baseline-map") == 0) {
    uint16_t seed = kBenchSeed;
    if (argc >= 5 && strcmp(argv[3], "--seed") == 0)
      seed = static_cast<uint16_t>(atoi(argv[4]));
    return make_baseline_map(argv[2], seed);
  }

  ConsoleCapture console;
  if (!same_grids()) {
    fprintf(stderr, "mapgen_bench: the settled grid differs from the cell-by-cell grid\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
