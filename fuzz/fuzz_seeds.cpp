// Writes the generated part of the fuzz corpora: real gushes from the view
// compiler at a few radii and angles, and a real map from the map maker, so
// that the fuzzers start from files the tools make.
//
// Usage: fuzz_seeds FOLDER; writes FOLDER/gush/* and FOLDER/input_files/*.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/save.h"
#include "mapgen/fracture.h"
#include "mapgen/map_writer.h"
#include "testing/console_capture.h"
#include "viewgen/gush_maker.h"

namespace {

constexpr ViewParameters kViews[] = {{4, 0, 0}, {8, 30, -45}, {16, -90, 200}, {32, 15, 15}, {64, 359, -359}};
constexpr uint16_t kMapSeed = 1;

bool write_file(const std::string& path, const uint8_t* data, size_t size) {
  return save_whole_file(path.c_str(), data, size) == 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
    return 2;
  }
  std::string folder = argv[1];
  mkdir(folder.c_str(), 0777);
  mkdir((folder + "/gush").c_str(), 0777);
  mkdir((folder + "/input_files").c_str(), 0777);
  ConsoleCapture console;
  set_console_quiet(true);

  std::vector<uint8_t> buffer;
  std::string error;
  for (const ViewParameters& view : kViews) {
    if (!make_gush(view, &buffer, &error)) {
      fprintf(stderr, "fuzz_seeds: %s\n", error.c_str());
      return 1;
    }
    std::string name = "/gush_r" + std::to_string(view.radius) + "_" + std::to_string(view.phi) + "_" +
                       std::to_string(view.theta);
    if (!write_file(folder + "/gush" + name, buffer.data(), buffer.size()) ||
        (view.radius <= 16 && !write_file(folder + "/input_files" + name, buffer.data(), buffer.size()))) {
      fprintf(stderr, "fuzz_seeds: cannot write in %s: %s\n", folder.c_str(), save_reason(file_error));
      return 1;
    }
  }

  int16_t base_level = run_fractures(kMapSeed);
  std::string map_path = folder + "/input_files/map_seed1";
  if (!make_map_file(base_level, map_path.c_str(), &error)) {
    fprintf(stderr, "fuzz_seeds: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
