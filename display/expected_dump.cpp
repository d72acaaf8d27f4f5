// Computes the DUMP.BIN that "PLANET /DUMP turn" should write for a map and a
// gush: the frame drawn by the gush runner into four planes cleared to colour
// 0, the box centred as the display centres it, then each plane's first
// kScreenWidth / 4 * kScreenHeight bytes, plane 0 first.
//
// Usage: expected_dump TALU.DAT GUSH.DAT TURN OUTPUT
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/file.h"
#include "common/options.h"
#include "gush/format.h"
#include "gush/reader.h"
#include "gush/runner.h"

namespace {

constexpr int kMapFileBytes = kMapRows * kMapColumns;
constexpr int kPageBytes = kPlaneRowBytes * kScreenHeight;
constexpr int kDumpBytes = kGushPlanes * kPageBytes;
constexpr long long kTurnMax = kMapColumns - 1;

bool read_whole_file(const char* name, std::vector<uint8_t>* data) {
  std::ifstream in(name, std::ios::binary);
  if (!in)
    return false;
  data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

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
  std::vector<uint8_t> map;
  if (!read_whole_file(argv[1], &map))
    return fail(std::string("cannot read ") + argv[1]);
  if (map.size() != kMapFileBytes)
    return fail(std::string(argv[1]) + " is not " + std::to_string(kMapFileBytes) + " bytes long");
  std::vector<uint8_t> file;
  if (!read_whole_file(argv[2], &file))
    return fail(std::string("cannot read ") + argv[2]);
  Gush gush;
  GushFault fault;
  if (!read_gush(file.data(), file.size(), &gush, &fault))
    return fail(std::string(argv[2]) + ": offset " + std::to_string(fault.offset) + ": " +
                fault.message);

  std::vector<uint8_t> source(kSegmentSize);
  lay_out_map(map.data(), source.data());
  std::vector<std::vector<uint8_t>> planes(kGushPlanes, std::vector<uint8_t>(kSegmentSize, 0));
  uint8_t* destinations[kGushPlanes];
  for (int i = 0; i < kGushPlanes; ++i)
    destinations[i] = planes[i].data();
  draw_frame(gush, source.data(), static_cast<uint16_t>(turn), destinations,
             centred_box_offset(gush.radius));

  std::vector<uint8_t> dump;
  dump.reserve(kDumpBytes);
  for (const std::vector<uint8_t>& plane : planes)
    dump.insert(dump.end(), plane.begin(), plane.begin() + kPageBytes);
  if (!save_block(argv[4], dump.data(), static_cast<uint16_t>(dump.size())))
    return fail(std::string("cannot write ") + argv[4]);
  return 0;
}
