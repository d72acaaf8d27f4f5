// A small assembler for hand-built gushes in tests: a plane code is put
// together instruction by instruction (the MOVs of single() and pair() taking
// the next of a list of source displacements, for the code expected of the
// compiler), and build_gush puts the radius byte and the entry table in front
// of four plane codes, with each jump leading to its plane. It writes the
// forms it is told to, well-formed or not, so that tests can build broken
// gushes too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "gush/format.h"

class PlaneBuilder {
 public:
  PlaneBuilder() = default;
  explicit PlaneBuilder(std::vector<uint16_t> sources) : sources_(std::move(sources)) {}

  // The form a compiler would choose for a step of n.
  PlaneBuilder& add_di(uint16_t n) {
    return n <= kMaxShortStep ? add_di8(static_cast<uint8_t>(n)) : add_di16(n);
  }
  PlaneBuilder& add_di8(uint8_t n) { return put({kOpAddImm8, kModRmDi, n}); }
  PlaneBuilder& add_di16(uint16_t n) { return put({kOpAddImm16, kModRmDi, low(n), high(n)}); }
  PlaneBuilder& mov_al(uint16_t d) { return put({kOpMovByte, kModRmAlSi, low(d), high(d)}); }
  PlaneBuilder& mov_ah(uint16_t d) { return put({kOpMovByte, kModRmAhSi, low(d), high(d)}); }
  PlaneBuilder& stosw() { return put({kOpStosw}); }
  PlaneBuilder& stosb() { return put({kOpStosb}); }
  PlaneBuilder& retf() { return put({kOpRetf}); }
  PlaneBuilder& single() { return mov_al(next_source()).stosb(); }
  PlaneBuilder& pair() {
    uint16_t al = next_source();
    return mov_al(al).mov_ah(next_source()).stosw();
  }
  PlaneBuilder& put(std::initializer_list<uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes);
    return *this;
  }

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t unused_sources() const { return sources_.size() - next_; }

 private:
  uint16_t next_source() { return sources_.at(next_++); }
  static uint8_t low(uint16_t value) { return static_cast<uint8_t>(value & 0xFF); }
  static uint8_t high(uint16_t value) { return static_cast<uint8_t>(value >> 8); }

  std::vector<uint8_t> bytes_;
  std::vector<uint16_t> sources_;
  size_t next_ = 0;
};

inline std::vector<uint8_t> build_gush(uint8_t radius, const std::vector<uint8_t> (&planes)[kGushPlanes]) {
  std::vector<uint8_t> file(kGushHeaderSize);
  file[0] = radius;
  uint16_t start = kGushHeaderSize;
  for (int i = 0; i < kGushPlanes; ++i) {
    uint16_t displacement = static_cast<uint16_t>(start - entry_base(i));
    file[entry_offset(i)] = kOpJumpNear;
    file[entry_offset(i) + 1] = static_cast<uint8_t>(displacement & 0xFF);
    file[entry_offset(i) + 2] = static_cast<uint8_t>(displacement >> 8);
    start = static_cast<uint16_t>(start + planes[i].size());
  }
  for (const std::vector<uint8_t>& plane : planes)
    file.insert(file.end(), plane.begin(), plane.end());
  return file;
}

// Plane code 0 of a radius-4 gush, 81 bytes: two single rows, four rows of a
// pair, two single rows. The twelve MOVs carry d[0..11] in order.
inline std::vector<uint8_t> build_radius4_plane0(const uint16_t (&d)[12]) {
  PlaneBuilder plane;
  plane.add_di(1).mov_al(d[0]).stosb();
  plane.add_di(79).mov_al(d[1]).stosb();
  for (int row = 0; row < 4; ++row)
    plane.add_di(78).mov_al(d[2 + 2 * row]).mov_ah(d[3 + 2 * row]).stosw();
  plane.add_di(79).mov_al(d[10]).stosb();
  plane.add_di(79).mov_al(d[11]).stosb();
  plane.retf();
  return plane.bytes();
}
