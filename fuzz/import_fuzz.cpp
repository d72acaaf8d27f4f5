// Any bytes as the picture planetview import is handed. A picture it takes
// gives a map of height classes only, reaching class 1, and is read in a few
// rows' memory; anything else is refused with one line that names the file
// and leaves the map as it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_util.h"
#include "planetview/import.h"

namespace {

// The cells' sums, a row of the widest picture and libpng's two rows of it.
constexpr size_t kMostBytes = size_t{3} << 20;

std::string& scratch_folder() {
  static std::string folder;
  return folder;
}

void remove_scratch() {
  unlink((scratch_folder() + "/PICTURE.PNG").c_str());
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
    return folder + "/PICTURE.PNG";
  }();
  return path;
}

void write_input(const uint8_t* data, size_t size) {
  FILE* file = fopen(input_path().c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(fwrite(data, 1, size, file) == size);
  FUZZ_CHECK(fclose(file) == 0);
}

void check(const ImportOptions& options) {
  static uint8_t map[kMapSize];
  memset(map, 0xee, sizeof map);
  PictureFacts facts;
  std::string error;
  ImportResult result = import_picture(input_path().c_str(), options, map, &facts, &error);
  FUZZ_CHECK(facts.peak_bytes <= kMostBytes);
  if (result != ImportResult::kDone) {
    FUZZ_CHECK(error.compare(0, input_path().size(), input_path()) == 0);
    FUZZ_CHECK(error.find('\n') == std::string::npos);
    for (uint8_t byte : map)
      FUZZ_CHECK(byte == 0xee);
    return;
  }
  bool lowest = false;
  for (uint8_t byte : map) {
    FUZZ_CHECK(byte >= kLowestClass && byte <= kHighestClass);
    lowest |= byte == kLowestClass;
  }
  FUZZ_CHECK(lowest || options.sea_level >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  write_input(data, size);
  ImportOptions options;
  options.stretch = true;
  check(options);
  options.sea_level = 100;
  check(options);
  return 0;
}
