#include "viewgen/compile.h"

#include <cstring>

namespace {

constexpr uint16_t kOffPlanetEntry = kOffPlanet << 8 | kOffPlanet;

// Where the next byte of the gush goes, and what the code emitted so far
// leaves pending at run time. The space test after every pixel stops the
// compiler long before the next byte could pass the end of the 16-bit
// buffer: a pixel adds at most 10 bytes.
struct Emitter {
  uint8_t* buffer;
  uint8_t* next;
  uint16_t skip;  // destination bytes to step over before the next pixel
  bool held;      // AL holds a pixel whose store has not been emitted
};

uint16_t emitted(const Emitter& e) { return static_cast<uint16_t>(e.next - e.buffer); }

void emit_byte(Emitter* e, uint8_t value) { *e->next++ = value; }

void emit_word(Emitter* e, uint16_t value) {
  emit_byte(e, static_cast<uint8_t>(value & 0xFF));
  emit_byte(e, static_cast<uint8_t>(value >> 8));
}

void store_held_pixel(Emitter* e) {
  if (!e->held)
    return;
  emit_byte(e, kOpStosb);
  e->held = false;
}

void emit_skip(Emitter* e) {
  store_held_pixel(e);
  e->next += encode_di_step(e->skip, e->next);
  e->skip = 0;
}

void emit_pixel(Emitter* e, uint8_t longitude, uint8_t latitude) {
  if (e->skip != 0)
    emit_skip(e);
  uint16_t displacement = static_cast<uint16_t>(kSourceRowPitch * latitude + longitude);
  emit_byte(e, kOpMovByte);
  if (e->held) {
    emit_byte(e, kModRmAhSi);
    emit_word(e, displacement);
    emit_byte(e, kOpStosw);
    e->held = false;
  } else {
    emit_byte(e, kModRmAlSi);
    emit_word(e, displacement);
    e->held = true;
  }
}

// Compiles plane code `plane` from e->next on. Returns false as soon as
// the write offset passes the space limit after a pixel. Works on a copy of
// the emitter, which the compiler keeps in registers.
bool compile_plane(int radius, const PixelTable& table, int plane, Emitter* emitter) {
  Emitter e = *emitter;
  const uint8_t* space_limit = e.buffer + kSpaceLimit;
  int box = 2 * radius;
  // A plane row holds box / 4 bytes of the box; a row end steps over the rest.
  uint16_t row_end_skip = static_cast<uint16_t>((kScreenWidth - box) / kPixelsPerPlaneByte);
  e.skip = 0;
  e.held = false;
  for (int r = 0; r < box; ++r) {
    const uint8_t* row = table.bytes + r * kPixelTableRowBytes;
    for (int k = plane; k < box; k += kGushPlanes) {
      // Both bytes of an entry at once: the off-planet mark is both 0xFF,
      // whichever byte order the machine has.
      uint16_t entry;
      memcpy(&entry, row + 2 * k, sizeof entry);
      if (entry == kOffPlanetEntry)
        ++e.skip;
      else
        emit_pixel(&e, row[2 * k], row[2 * k + 1]);
      if (e.next > space_limit) {
        *emitter = e;
        return false;
      }
    }
    e.skip = static_cast<uint16_t>(e.skip + row_end_skip);
  }
  store_held_pixel(&e);
  emit_byte(&e, kOpRetf);
  *emitter = e;
  return true;
}

void patch_entry(uint8_t* buffer, int plane, uint16_t plane_start) {
  uint16_t displacement = static_cast<uint16_t>(plane_start - entry_base(plane));
  buffer[entry_offset(plane) + 1] = static_cast<uint8_t>(displacement & 0xFF);
  buffer[entry_offset(plane) + 2] = static_cast<uint8_t>(displacement >> 8);
}

}  // namespace

int encode_di_step(uint16_t step, uint8_t* out) {
  if (step <= kMaxShortStep) {
    out[0] = kOpAddImm8;
    out[1] = kModRmDi;
    out[2] = static_cast<uint8_t>(step);
    return 3;
  }
  out[0] = kOpAddImm16;
  out[1] = kModRmDi;
  out[2] = static_cast<uint8_t>(step & 0xFF);
  out[3] = static_cast<uint8_t>(step >> 8);
  return 4;
}

bool generate_gush(int radius, const PixelTable& table, uint8_t* buffer, uint16_t* length,
                   std::string* error) {
  buffer[0] = static_cast<uint8_t>(radius & 0xFF);
  for (int plane = 0; plane < kGushPlanes; ++plane)
    buffer[entry_offset(plane)] = kOpJumpNear;

  Emitter e = {buffer, buffer + kGushHeaderSize, 0, false};
  for (int plane = 0; plane < kGushPlanes; ++plane) {
    uint16_t plane_start = emitted(e);
    if (!compile_plane(radius, table, plane, &e)) {
      *length = emitted(e);
      *error = "the gush of radius " + std::to_string(radius) + " outgrows its buffer";
      return false;
    }
    patch_entry(buffer, plane, plane_start);
  }
  *length = emitted(e);
  return true;
}
