// The view compiler's own work at the widest radius: sampling the sphere
// into the pixel table and compiling the table into the gush.
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "common/console.h"
#include "testing/console_capture.h"
#include "viewgen/compile.h"
#include "viewgen/gush_maker.h"

namespace {

constexpr int kRadius = 64;

PixelTable table;

// The console announcement is not quiet; it is caught and left unread.
class QuietConsole {
 public:
  QuietConsole() { set_console_quiet(true); }

 private:
  ConsoleCapture console_;
};

void BM_SampleSphere(benchmark::State& state) {
  QuietConsole quiet;
  for (auto _ : state) {
    sample_sphere(kRadius, 30, 45, &table);
    benchmark::DoNotOptimize(table.bytes);
  }
}
BENCHMARK(BM_SampleSphere)->Unit(benchmark::kMicrosecond);

void BM_GenerateGush(benchmark::State& state) {
  QuietConsole quiet;
  sample_sphere(kRadius, 30, 45, &table);
  std::vector<uint8_t> buffer(kGushBufferSize);
  uint16_t length = 0;
  std::string error;
  for (auto _ : state) {
    generate_gush(kRadius, table, buffer.data(), &length, &error);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["bytes"] = length;
}
BENCHMARK(BM_GenerateGush)->Unit(benchmark::kMicrosecond);

void BM_SampleAndGenerate(benchmark::State& state) {
  QuietConsole quiet;
  std::vector<uint8_t> gush;
  std::string error;
  for (auto _ : state) {
    make_gush(view_parameters(kRadius, 30, 45), &table, &gush, &error);
    benchmark::DoNotOptimize(gush.data());
  }
}
BENCHMARK(BM_SampleAndGenerate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
