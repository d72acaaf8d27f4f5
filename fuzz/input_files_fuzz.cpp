// Any bytes as the file planetview is handed, read by the map loader and the
// gush loader. Each accepts exactly the files it should, and refuses the rest
// with one line that names the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_util.h"
#include "gush/format.h"
#include "gush/reader.h"
#include "planetview/input_files.h"

namespace {

std::string& scratch_folder() {
  static std::string folder;
  return folder;
}

void remove_scratch() {
  unlink((scratch_folder() + "/INPUT.DAT").c_str());
  rmdir(scratch_folder().c_str());
}

// A file in a private folder of this process, removed when it exits.
const std::string& input_path() {
  static std::string path = [] {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string folder = std::string(base) + "/planet_fuzz_XXXXXX";
    FUZZ_CHECK(mkdtemp(folder.data()) != nullptr);
    scratch_folder() = folder;
    atexit(remove_scratch);
    return folder + "/INPUT.DAT";
  }();
  return path;
}

void write_input(const uint8_t* data, size_t size) {
  FILE* file = fopen(input_path().c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(fwrite(data, 1, size, file) == size);
  FUZZ_CHECK(fclose(file) == 0);
}

bool is_map(const uint8_t* data, size_t size) {
  if (size != static_cast<size_t>(kMapSize))
    return false;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] < kLowestClass || data[i] > kHighestClass)
      return false;
  }
  return true;
}

void check_error(const std::string& error) {
  FUZZ_CHECK(error.compare(0, input_path().size(), input_path()) == 0);
  FUZZ_CHECK(error.find('\n') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  write_input(data, size);
  const char* path = input_path().c_str();

  static uint8_t map[kMapSize];
  memset(map, 0, sizeof map);
  std::string error;
  bool loaded = load_map(path, map, &error);
  FUZZ_CHECK(loaded == is_map(data, size));
  if (loaded)
    FUZZ_CHECK(memcmp(map, data, kMapSize) == 0);
  else
    check_error(error);

  Gush gush{};
  error.clear();
  bool accepted = size <= kMaxGushSize && read_gush(data, size, nullptr, nullptr);
  loaded = load_gush(path, &gush, &error);
  FUZZ_CHECK(loaded == accepted);
  if (!loaded)
    check_error(error);
  return 0;
}
