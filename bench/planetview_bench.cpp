// The preview tool's spin: 256 frames of the widest disc, drawn through the
// gush runner and encoded as a looping GIF, and the drawing alone; and the
// import of a 4096 x 2048 height map, grey and colour.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gush/format.h"
#include "gush/reader.h"
#include "planetview/commands.h"
#include "planetview/import.h"
#include "planetview/pictures.h"
#include "testing/scratch.h"
#include "viewgen/gush_maker.h"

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
    std::vector<uint8_t> gush;
    std::string error;
    make_gush(view_parameters(kRadius, 20, 0), &gush, &error);
    read_gush(gush.data(), gush.size(), &in.gush, nullptr);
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

// A 4096 x 2048 picture of smooth hills, written once: grey or RGB, 8 bits.
const std::string& height_map(bool colour) {
  static ScratchFolder folder;
  static std::string paths[2];
  std::string& path = paths[colour];
  if (path.empty()) {
    constexpr uint32_t kWidth = 4096;
    constexpr uint32_t kHeight = 2048;
    const uint32_t channels = colour ? 3 : 1;
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * channels);
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        for (uint32_t c = 0; c < channels; ++c)
          pixels[(static_cast<size_t>(y) * kWidth + x) * channels + c] =
              static_cast<uint8_t>((x * (c + 3) / 16 + y / 8) ^ (x / 64));
      }
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = colour ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    path = folder.path(colour ? "rgb.png" : "grey.png");
    png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr);
  }
  return path;
}

void BM_Import4096x2048(benchmark::State& state) {
  const std::string& path = height_map(state.range(0) != 0);
  uint8_t map[kMapSize];
  PictureFacts facts;
  for (auto _ : state) {
    std::string error;
    if (import_picture(path.c_str(), ImportOptions(), map, &facts, &error) != ImportResult::kDone)
      state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(map);
  }
  state.SetItemsProcessed(state.iterations() * 4096 * 2048);
  state.counters["peak_kb"] = static_cast<double>(facts.peak_bytes) / 1024;
}
BENCHMARK(BM_Import4096x2048)->Arg(0)->Arg(1)->ArgName("colour")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
