/*
 * Fills destination segments from plane codes by two routes that must give the same bytes. One
 * interprets the instructions, with AL, AH and DI as its state; the other walks a flat list of
 * copies. Frame drawing picks the route plane by plane, and the map layout prepares a source
 * segment for either.
 */
#include "gush/runner.h"

#include <cstring>
#include <vector>

namespace {

// The sum is formed in 32 bits and the cast keeps the low 16: 0xFFFF + 2 gives 1.
uint16_t add_offset(uint16_t base, uint32_t step) { return static_cast<uint16_t>(base + step); }

void copy_plane(const std::vector<GushCopy>& copies, const uint8_t* source, uint16_t si, uint8_t* destination,
                uint16_t di0) {
  for (const GushCopy& copy : copies)
    destination[add_offset(di0, copy.destination)] = source[add_offset(si, copy.source)];
}

}  // namespace

uint16_t run_plane(const Gush& gush, int plane, const uint8_t* source, uint16_t si, uint8_t* destination,
                   uint16_t di) {
  uint8_t al = 0;
  uint8_t ah = 0;
  for (const GushInstruction& instruction : gush.planes[plane].code) {
    switch (instruction.op) {
      case GushOp::kAddDi8: {
        // The 8086 sign-extends the byte before adding it.
        int8_t step = static_cast<int8_t>(instruction.operand & 0xFF);
        // Operand 0xFF becomes -1, so DI 0 goes to 0xFFFF.
        di = static_cast<uint16_t>(di + step);
        break;
      }
      case GushOp::kAddDi16: di = add_offset(di, instruction.operand); break;
      case GushOp::kMovAl: al = source[add_offset(si, instruction.operand)]; break;
      case GushOp::kMovAh: ah = source[add_offset(si, instruction.operand)]; break;
      case GushOp::kStosw:
        // The two bytes wrap separately: at DI 0xFFFF, AL lands on the last byte and AH on byte 0.
        destination[di] = al;
        destination[add_offset(di, 1)] = ah;
        di = add_offset(di, 2);
        break;
      case GushOp::kStosb:
        destination[di] = al;
        di = add_offset(di, 1);
        break;
      case GushOp::kRetf: return di;
    }
  }
  return di;
}

void lay_out_map(const uint8_t* map, uint8_t* segment) {
  for (int row = 0; row < kMapRows; ++row) {
    const uint8_t* from = map + row * kMapColumns;
    uint8_t* to = segment + row * kSourceRowPitch;
    std::memcpy(to, from, kMapColumns);
    // The second copy lets SI + column pass 255 within the row: 300 reads column 44.
    std::memcpy(to + kMapColumns, from, kMapColumns);
  }
}

void draw_frame(const Gush& gush, const uint8_t* source, uint16_t si, uint8_t* const planes[kGushPlanes],
                uint16_t di0) {
  for (int i = 0; i < kGushPlanes; ++i) {
    const std::vector<GushCopy>& copies = gush.planes[i].copies;
    // The DI that run_plane returns is dropped, since each plane starts again from di0.
    if (copies.empty())
      run_plane(gush, i, source, si, planes[i], di0);
    else
      copy_plane(copies, source, si, planes[i], di0);
  }
}
