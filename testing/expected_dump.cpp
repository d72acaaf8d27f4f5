// Computes the DUMP.BIN that "PLANET /DUMP turn" should write for a map and a
// gush: the frame that planetview draws for its disc picture (the gush runner
// into four planes cleared to colour 0, the box centred as the display
// centres it), then each plane's first kScreenWidth / 4 * kScreenHeight
// bytes, plane 0 first.
//
// Usage: expected_dump TALU.DAT GUSH.DAT TURN OUTPUT
#include <cstdio>
#include <string>
#include <vector>

#include "common/options.h"
#include "common/save.h"
#include "gush/format.h"
#include "gush/runner.h"
#include "planetview/input_files.h"
#include "planetview/pictures.h"

namespace {

constexpr int kPageBytes = kPlaneRowBytes * kScreenHeight;
constexpr int kDumpBytes = kGushPlanes * kPageBytes;
constexpr long long kTurnMax = kMapColumns - 1;

int fail(const std::string& message) {
  std::fprintf(stderr, "expected_dump: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  long long turn = 0;
  if (argc != 5 || !parse_integer(argv[3], 0, kTurnMax, &turn)) {
    std::fprintf(stderr, "usage: expected_dump TALU.DAT GUSH.DAT TURN(0..255) OUTPUT\n");
    return kUsageStatus;
  }
  static uint8_t map[kMapSize];
  Gush gush;
  std::string error;
  if (!load_map(argv[1], map, &error) || !load_gush(argv[2], &gush, &error))
    return fail(error);

  DisplayMemory memory;
  prepare_display(map, &memory);
  const size_t side = static_cast<size_t>(disc_side(gush, 1));
  std::vector<uint8_t> disc(side * side);
  draw_disc(gush, static_cast<int>(turn), 1, &memory, disc.data());

  std::vector<uint8_t> dump;
  dump.reserve(kDumpBytes);
  for (const std::vector<uint8_t>& plane : memory.planes)
    dump.insert(dump.end(), plane.begin(), plane.begin() + kPageBytes);
  if (!save_block(argv[4], dump.data(), static_cast<uint16_t>(dump.size())))
    return fail(std::string("cannot write ") + argv[4]);
  return 0;
}
