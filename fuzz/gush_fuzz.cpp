// Any bytes as GUSH.DAT. The reader must accept only a gush whose decoded
// planes tile the file exactly, and must leave its output alone when it
// refuses; an accepted gush is run, plane by plane and as whole frames, at
// SI and DI values that make the 16-bit offsets wrap.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "gush/format.h"
#include "gush/reader.h"
#include "gush/runner.h"

namespace {

constexpr uint8_t kUntouched = 0;
constexpr uint8_t kSentinelRadius = 0xA5;

constexpr uint16_t kSourceOffsets[] = {0, 1, 255, 0x8000, 0xFFFF};
constexpr uint16_t kDestinationOffsets[] = {0, 0x7FFF, 0xFF00, 0xFFFF};

struct Segments {
  std::vector<uint8_t> source = std::vector<uint8_t>(kSegmentSize);
  std::vector<uint8_t> planes[kGushPlanes];
  Segments() {
    std::vector<uint8_t> map(kMapSize);
    for (size_t i = 0; i < map.size(); ++i)
      map[i] = static_cast<uint8_t>(1 + (i * 7 + i / kMapColumns) % kHighestClass);
    lay_out_map(map.data(), source.data());
    for (auto& plane : planes)
      plane.assign(kSegmentSize, kUntouched);
  }
};

Segments& segments() {
  static Segments s;
  return s;
}

uint16_t word_at(const uint8_t* data, size_t offset) {
  return static_cast<uint16_t>(data[offset] | data[offset + 1] << 8);
}

void check_decoded(const uint8_t* data, size_t size, const Gush& gush) {
  FUZZ_CHECK(size >= kGushHeaderSize && size <= kMaxGushSize);
  FUZZ_CHECK(gush.radius == data[0]);
  FUZZ_CHECK(gush.radius >= kMinRadius && gush.radius <= kMaxRadius && gush.radius % 4 == 0);
  size_t next = kGushHeaderSize;
  for (int i = 0; i < kGushPlanes; ++i) {
    const GushPlaneCode& plane = gush.planes[i];
    FUZZ_CHECK(data[entry_offset(i)] == kOpJumpNear);
    FUZZ_CHECK(plane.start == next);
    FUZZ_CHECK(static_cast<uint16_t>(entry_base(i) + gush.displacement[i]) == plane.start);
    FUZZ_CHECK(!plane.code.empty() && plane.code.back().op == GushOp::kRetf);
    size_t at = plane.start;
    for (const GushInstruction& instruction : plane.code) {
      FUZZ_CHECK(instruction.offset == at);
      int form = static_cast<int>(instruction.op);
      FUZZ_CHECK(form >= 0 && form < kGushOpCount);
      at += kGushOpSize[form];
      FUZZ_CHECK(at <= size);
      if (kGushOpSize[form] == 4)
        FUZZ_CHECK(instruction.operand == word_at(data, instruction.offset + 2));
      if (instruction.op == GushOp::kAddDi8)
        FUZZ_CHECK(instruction.operand == data[instruction.offset + 2]);
      FUZZ_CHECK(!describe_instruction(instruction).empty());
    }
    FUZZ_CHECK(at - plane.start == plane.length);
    next = at;
    count_plane_forms(plane);
  }
  FUZZ_CHECK(next == size);
}

void run_gush(const Gush& gush) {
  Segments& s = segments();
  for (uint16_t si : kSourceOffsets) {
    for (uint16_t di : kDestinationOffsets) {
      for (int i = 0; i < kGushPlanes; ++i)
        run_plane(gush, i, s.source.data(), si, s.planes[i].data(), di);
    }
  }
  uint8_t* planes[kGushPlanes];
  for (int i = 0; i < kGushPlanes; ++i)
    planes[i] = s.planes[i].data();
  // A frame drawn from the listed copies writes what the instructions write.
  for (uint16_t di0 : {centred_box_offset(gush.radius), uint16_t{0xFFFF}}) {
    std::vector<uint8_t> run[kGushPlanes];
    for (int i = 0; i < kGushPlanes; ++i) {
      run[i] = s.planes[i];
      run_plane(gush, i, s.source.data(), di0, run[i].data(), di0);
    }
    draw_frame(gush, s.source.data(), di0, planes, di0);
    for (int i = 0; i < kGushPlanes; ++i)
      FUZZ_CHECK(run[i] == s.planes[i]);
  }
  // The runner copies map bytes and nothing else.
  for (auto& plane : s.planes) {
    for (uint8_t& byte : plane) {
      FUZZ_CHECK(byte <= kHighestClass);
      byte = kUntouched;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Gush gush{};
  gush.radius = kSentinelRadius;
  GushFault fault{};
  if (!read_gush(data, size, &gush, &fault)) {
    FUZZ_CHECK(fault.offset <= size);
    FUZZ_CHECK(!fault.message.empty() && fault.message.find('\n') == std::string::npos);
    FUZZ_CHECK(gush.radius == kSentinelRadius);
    for (const GushPlaneCode& plane : gush.planes)
      FUZZ_CHECK(plane.code.empty());
    return 0;
  }
  check_decoded(data, size, gush);
  run_gush(gush);
  // Both pointers may be null.
  read_gush(data, size, nullptr, nullptr);
  return 0;
}
