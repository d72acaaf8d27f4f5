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

void check(const ImportOptions& options) {
  static uint8_t map[kMapSize];
  memset(map, 0xee, sizeof map);
  PictureFacts facts;
  std::string error;
  ImportResult result = import_picture(fuzz_input_path("PICTURE.PNG").c_str(), options, map, &facts, &error);
  FUZZ_CHECK(facts.peak_bytes <= kMostBytes);
  if (result != ImportResult::kDone) {
    FUZZ_CHECK(error.compare(0, fuzz_input_path("PICTURE.PNG").size(), fuzz_input_path("PICTURE.PNG")) == 0);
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
  write_fuzz_input("PICTURE.PNG", data, size);
  ImportOptions options;
  options.stretch = true;
  check(options);
  options.sea_level = 100;
  check(options);
  return 0;
}
