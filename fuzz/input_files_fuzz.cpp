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
  FUZZ_CHECK(error.compare(0, fuzz_input_path("INPUT.DAT").size(), fuzz_input_path("INPUT.DAT")) == 0);
  FUZZ_CHECK(error.find('\n') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  write_fuzz_input("INPUT.DAT", data, size);
  const char* path = fuzz_input_path("INPUT.DAT").c_str();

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
