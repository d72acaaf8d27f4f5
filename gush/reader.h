// The gush reader: checks that a file is a well-formed gush (see
// gush/format.h) and decodes its four plane codes into instructions, or
// reports the first rule the file breaks, with its offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class GushOp : uint8_t { kAddDi8, kAddDi16, kMovAl, kMovAh, kStosw, kStosb, kRetf };

struct GushInstruction {
  uint16_t offset;   // in the file
  GushOp op;
  uint16_t operand;  // n of ADD DI, D of MOV; 0 otherwise
};

struct GushPlaneCode {
  uint16_t start;   // offset of its first byte in the file
  uint16_t length;  // bytes, its RETF included
  std::vector<GushInstruction> code;
};

struct Gush {
  uint8_t radius;
  uint16_t displacement[4];  // of the entry jumps
  GushPlaneCode planes[4];
};

struct GushFault {
  uint32_t offset;      // where in the file the rule is broken
  std::string message;  // what is wrong there, one line without the offset
};

// Returns true and fills gush when data is a well-formed gush; otherwise
// returns false and fills fault with the first broken rule.
bool read_gush(const uint8_t* data, size_t size, Gush* gush, GushFault* fault);
