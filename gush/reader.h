// The gush reader: checks that a file is a well-formed gush (see
// gush/format.h) and decodes its four plane codes into instructions, or
// reports the first rule the file breaks, with its offset. Also counts what a
// decoded plane code holds and spells its instructions out, for dumps.
//
// The rules checked, beyond the layout of gush/format.h: R is 4..64 and a
// multiple of 4; each entry is E9 and its jump leads to the start of its plane
// code; the plane codes follow each other without a gap, each a sequence of
// runs closed by one RETF, and the file ends with plane code 3's RETF. A run
// is an optional ADD DI, then pairs (MOV AL, MOV AH, STOSW), then at most one
// single (MOV AL, STOSB), and holds at least one MOV; every run but the first
// of its plane begins with ADD DI. An ADD DI never carries 0, the 3-byte form
// carries 1..127 and the 4-byte form 128 and more; a MOV carries at most
// kMaxSourceDisplacement. A file is at most kMaxGushSize bytes long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gush/format.h"

enum class GushOp : uint8_t { kAddDi8, kAddDi16, kMovAl, kMovAh, kStosw, kStosb, kRetf };

constexpr int kGushOpCount = 7;
// Indexed by GushOp.
constexpr uint32_t kGushOpSize[kGushOpCount] = {3, 4, 4, 4, 1, 1, 1};
constexpr const char* kGushOpName[kGushOpCount] = {"ADD DI", "ADD DI", "MOV AL", "MOV AH",
                                                   "STOSW",  "STOSB",  "RETF"};

struct GushInstruction {
  uint16_t offset;  // in the file
  GushOp op;
  uint16_t operand;  // n of ADD DI, D of MOV; 0 otherwise
};

// One byte that a plane code copies: the byte at DS:(SI + source) goes to
// ES:(DI0 + destination), DI0 being DI at the entry; both sums wrap at 64 KB.
struct GushCopy {
  uint16_t destination;
  uint16_t source;
};

struct GushPlaneCode {
  uint16_t start;   // offset of its first byte in the file
  uint16_t length;  // bytes, its RETF included
  std::vector<GushInstruction> code;
  // What code writes, in the order it writes it, as read_gush derives it, so
  // that a frame is drawn without decoding the instructions again. Empty for
  // a plane code that writes nothing or that was not read by read_gush;
  // whoever changes code must clear it.
  std::vector<GushCopy> copies;
};

struct Gush {
  uint8_t radius;
  uint16_t displacement[kGushPlanes];  // of the entry jumps
  GushPlaneCode planes[kGushPlanes];
};

struct GushFault {
  uint32_t offset;      // where in the file the rule is broken
  std::string message;  // what is wrong there, one line without the offset
};

// Returns true and fills gush when data is a well-formed gush; otherwise
// returns false, leaves gush as it was and fills fault with the first broken
// rule. The file is read front to back: the header (size, R, the four E9,
// entry 0's jump), then each plane code in turn, entry i's jump being checked
// against the end of plane code i - 1 before plane code i is read. The fault
// offset is that of the instruction (or header byte) that breaks the rule, or
// the file size when the file ends too early. Reads no byte outside
// data[0, size) and takes time linear in size. gush and fault may be null.
// Fills each plane's copies as well as its code.
bool read_gush(const uint8_t* data, size_t size, Gush* gush, GushFault* fault);

struct GushPlaneCounts {
  uint32_t forms[kGushOpCount];  // instructions of each form, indexed by GushOp
  uint32_t runs;                 // of a well-formed plane code
  uint32_t pixels;               // destination bytes the plane writes: one per MOV
};

// Counts the instruction forms, runs and pixels of a decoded plane code.
GushPlaneCounts count_plane_forms(const GushPlaneCode& plane);

// Spells one instruction out as an assembler line: "ADD DI,79",
// "MOV AL,[SI+0x1234]", "STOSW".
std::string describe_instruction(const GushInstruction& instruction);
