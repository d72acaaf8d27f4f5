/*
 * Decodes a gush front to back in one pass and stops at the first broken rule. The header fixes
 * the radius and the four jump displacements; then each plane code is read instruction by
 * instruction, its bytes and operand checked first and its place in the run second. The offset
 * where one plane code ends is where the next must start, which is what the next entry jump is
 * checked against. A shared Reader carries the bounds and the fault to fill, and the result is
 * built in a local Gush that reaches the caller after the last check. The two functions at the end
 * work on decoded instructions alone.
 */
#include "gush/reader.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "gush/format.h"

namespace {

constexpr int kLastPlane = kGushPlanes - 1;

// Where the reader stands inside a plane code, which decides what may come next.
enum class Place {
  kPlaneStart,  // nothing read yet: the first run may do without ADD DI
  kAfterAdd,    // a run's ADD DI: a MOV AL must follow
  kAfterMovAl,  // MOV AH or STOSB must follow
  kAfterMovAh,  // STOSW must follow
  kAfterPair,   // another pair or single, a new run or the RETF
  kAfterSingle  // the run is over: a new run or the RETF
};

// The state the helpers share. It holds no read position: offsets are passed along, so a helper
// reports the place it was given.
struct Reader {
  const uint8_t* data;
  uint32_t size;  // of the file
  uint32_t end;   // bytes the reader looks at: the file, cut at kMaxGushSize
  GushFault* fault;
};

// Returns false whatever happens, so a check can fail with "return report(...)". Without a fault
// to fill the message is dropped.
bool report(Reader* reader, uint32_t offset, std::string message) {
  if (reader->fault) {
    reader->fault->offset = offset;
    reader->fault->message = std::move(message);
  }
  return false;
}

// The data runs out at reader->end. In a file longer than kMaxGushSize that
// is only because the reader stopped looking, and the length is the fault.
bool report_end(Reader* reader, uint32_t offset, std::string message) {
  // A file of 70000 bytes arrives here with size 65503 and end 65502, so its length is reported in
  // place of the caller's message.
  if (reader->size > reader->end) {
    return report(reader, reader->end, "file is longer than " + std::to_string(kMaxGushSize) + " bytes");
  }
  return report(reader, offset, std::move(message));
}

// Low byte first: 34 12 gives 0x1234.
uint16_t read_word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

std::string hex_byte(uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

// Decodes the instruction at offset (< reader->end) and checks its operand.
bool decode_instruction(Reader* reader, uint32_t offset, GushInstruction* instruction) {
  const uint8_t* bytes = reader->data + offset;
  uint32_t left = reader->end - offset;
  // Fits in 16 bits, since offset is below end and end is at most 65502.
  instruction->offset = static_cast<uint16_t>(offset);
  instruction->operand = 0;
  uint8_t opcode = bytes[0];
  // The one-byte forms return before any length test: the caller's offset < end already grants the
  // byte just read.
  if (opcode == kOpStosw) {
    instruction->op = GushOp::kStosw;
    return true;
  }
  if (opcode == kOpStosb) {
    instruction->op = GushOp::kStosb;
    return true;
  }
  if (opcode == kOpRetf) {
    instruction->op = GushOp::kRetf;
    return true;
  }
  if (opcode != kOpAddImm8 && opcode != kOpAddImm16 && opcode != kOpMovByte) {
    return report(reader, offset, "byte " + hex_byte(opcode) + " begins no gush instruction");
  }
  if (left < 2)
    return report_end(reader, offset, "instruction cut off by the end of the file");
  uint8_t modrm = bytes[1];
  if (opcode == kOpMovByte) {
    if (modrm != kModRmAlSi && modrm != kModRmAhSi) {
      return report(reader, offset,
                    "0x8A " + hex_byte(modrm) + " is neither MOV AL,[SI+D] nor MOV AH,[SI+D]");
    }
    instruction->op = modrm == kModRmAlSi ? GushOp::kMovAl : GushOp::kMovAh;
  } else {
    if (modrm != kModRmDi) {
      return report(reader, offset, hex_byte(opcode) + " " + hex_byte(modrm) + " is not ADD DI");
    }
    instruction->op = opcode == kOpAddImm8 ? GushOp::kAddDi8 : GushOp::kAddDi16;
  }
  // The full length is known once the form is. With 81 C7 80 at the end of the file, left is 3 and
  // the form needs 4, so the fault lies at the 81 and the missing byte is not touched.
  uint32_t length = kGushOpSize[static_cast<int>(instruction->op)];
  if (left < length)
    return report_end(reader, offset, "instruction cut off by the end of the file");

  switch (instruction->op) {
    case GushOp::kAddDi8:
      instruction->operand = bytes[2];
      if (instruction->operand == 0)
        return report(reader, offset, "ADD DI carries 0");
      // The byte is read unsigned, so 0x80 arrives as 128 and is caught here; the processor would
      // sign-extend it and step DI back by 128.
      if (instruction->operand > kMaxShortStep) {
        return report(reader, offset,
                      "3-byte ADD DI carries " + std::to_string(instruction->operand) +
                          ", which the 8086 takes as negative");
      }
      break;
    case GushOp::kAddDi16:
      instruction->operand = read_word(bytes + 2);
      if (instruction->operand == 0)
        return report(reader, offset, "ADD DI carries 0");
      // Together with the limit on the short form this leaves one encoding for a step: 127 takes 3
      // bytes, 128 takes 4.
      if (instruction->operand <= kMaxShortStep) {
        return report(reader, offset,
                      "4-byte ADD DI carries " + std::to_string(instruction->operand) +
                          ", a step for the 3-byte form");
      }
      break;
    // Only the two MOV forms get here, as the one-byte forms have returned. The limit is 127 * 512
    // + 255 = 65279, so 0xFF00 = 65280 is the first value refused.
    default:
      instruction->operand = read_word(bytes + 2);
      if (instruction->operand > kMaxSourceDisplacement) {
        return report(reader, offset,
                      "MOV reads at D = " + std::to_string(instruction->operand) +
                          ", beyond the map's last row");
      }
      break;
  }
  return true;
}

bool is_add(GushOp op) { return op == GushOp::kAddDi8 || op == GushOp::kAddDi16; }

// Checks that op may follow what came before; moves *place on.
bool follow(Reader* reader, const GushInstruction& instruction, Place* place) {
  GushOp op = instruction.op;
  const char* name = kGushOpName[static_cast<int>(op)];
  uint32_t offset = instruction.offset;
  // This switch only refuses; the next one moves the place on, so *place keeps its old value when
  // the instruction is faulty.
  switch (*place) {
    case Place::kAfterMovAl:
      if (op == GushOp::kMovAh)
        break;
      if (op == GushOp::kStosb)
        break;
      return report(reader, offset,
                    std::string("MOV AL is followed by ") + name + ", not by MOV AH or STOSB");
    case Place::kAfterMovAh:
      if (op == GushOp::kStosw)
        break;
      return report(reader, offset, std::string("MOV AH is followed by ") + name + ", not by STOSW");
    case Place::kAfterAdd:
      if (op == GushOp::kMovAl)
        break;
      if (is_add(op))
        return report(reader, offset, "second ADD DI in a run: the run holds no MOV");
      if (op == GushOp::kRetf)
        return report(reader, offset, "RETF right after ADD DI: the run holds no MOV");
      if (op == GushOp::kMovAh)
        return report(reader, offset, "MOV AH without a MOV AL before it");
      return report(reader, offset, std::string("stray ") + name + ": no MOV to store");
    case Place::kPlaneStart:
    case Place::kAfterPair:
    case Place::kAfterSingle:
      // Of the three places, only the one after a single refuses a bare MOV AL. After a pair it
      // continues the run, and at the start of the plane it opens the first run.
      if (op == GushOp::kMovAl && *place == Place::kAfterSingle) {
        return report(reader, offset, "run after a single does not begin with ADD DI");
      }
      if (op == GushOp::kMovAl || is_add(op) || op == GushOp::kRetf)
        break;
      if (op == GushOp::kMovAh)
        return report(reader, offset, "MOV AH without a MOV AL before it");
      return report(reader, offset, std::string("stray ") + name + ": no MOV to store");
  }
  switch (op) {
    case GushOp::kAddDi8:
    case GushOp::kAddDi16: *place = Place::kAfterAdd; break;
    case GushOp::kMovAl: *place = Place::kAfterMovAl; break;
    case GushOp::kMovAh: *place = Place::kAfterMovAh; break;
    case GushOp::kStosw: *place = Place::kAfterPair; break;
    case GushOp::kStosb: *place = Place::kAfterSingle; break;
    // The place stays as it is, because read_plane stops at the RETF and starts the next plane
    // code with a fresh one.
    case GushOp::kRetf: break;
  }
  return true;
}

// The bytes a well-formed plane code copies. Every STOSW follows its MOV AL
// and MOV AH and every STOSB its MOV AL, so each store copies a known byte.
void list_copies(GushPlaneCode* code) {
  code->copies.clear();
  // Counts from DI at the entry, hence 0 and not a screen address.
  uint16_t di = 0;
  uint16_t al = 0;
  uint16_t ah = 0;
  for (const GushInstruction& instruction : code->code) {
    switch (instruction.op) {
      case GushOp::kAddDi8:
      // Wraps like the register: from 258, a step of 65535 leads to 257.
      case GushOp::kAddDi16: di = static_cast<uint16_t>(di + instruction.operand); break;
      case GushOp::kMovAl: al = instruction.operand; break;
      case GushOp::kMovAh: ah = instruction.operand; break;
      case GushOp::kStosw:
        // STOSW stores AL at DI and AH one byte higher, so a pair gives two copies in ascending
        // order.
        code->copies.push_back({di, al});
        code->copies.push_back({static_cast<uint16_t>(di + 1), ah});
        di = static_cast<uint16_t>(di + 2);
        break;
      case GushOp::kStosb:
        code->copies.push_back({di, al});
        di = static_cast<uint16_t>(di + 1);
        break;
      case GushOp::kRetf: return;
    }
  }
}

// Reads plane code `plane` from its start up to and with its RETF.
bool read_plane(Reader* reader, int plane, GushPlaneCode* code) {
  uint32_t offset = code->start;
  Place place = Place::kPlaneStart;
  code->code.clear();
  for (;;) {
    // Must come before the decoding, which reads the first byte without a test of its own.
    if (offset >= reader->end) {
      return report_end(reader, offset, "file ends before the RETF of plane code " + std::to_string(plane));
    }
    GushInstruction instruction;
    // Decoding goes first, so an instruction with both a bad operand and a wrong place is reported
    // for its operand.
    if (!decode_instruction(reader, offset, &instruction))
      return false;
    if (!follow(reader, instruction, &place))
      return false;
    code->code.push_back(instruction);
    offset += kGushOpSize[static_cast<int>(instruction.op)];
    if (instruction.op == GushOp::kRetf)
      break;
  }
  // offset now stands behind the RETF, so the length includes it and start + length is where the
  // next plane code must begin.
  code->length = static_cast<uint16_t>(offset - code->start);
  list_copies(code);
  return true;
}

uint16_t entry_target(const Gush& gush, int plane) {
  // The sum is cut to 16 bits, so a displacement above 32767 acts as an unsigned distance. In the
  // smallest file entry 0 gives 4 + 9 = 13.
  return static_cast<uint16_t>(entry_base(plane) + gush.displacement[plane]);
}

bool check_entry(Reader* reader, const Gush& gush, int plane, uint32_t start) {
  uint16_t target = entry_target(gush, plane);
  if (target == start)
    return true;
  // The fault points at the low byte of the displacement, even when the high byte is the one that
  // is off.
  return report(reader, entry_offset(plane) + 1,
                "entry " + std::to_string(plane) + " jumps to " + std::to_string(target) +
                    ", but plane code " + std::to_string(plane) + " starts at " + std::to_string(start));
}

bool read_header(Reader* reader, Gush* gush) {
  if (reader->size < kGushHeaderSize) {
    return report(reader, reader->size,
                  "file too short for the header of " + std::to_string(kGushHeaderSize) + " bytes");
  }
  gush->radius = reader->data[0];
  if (gush->radius < kMinRadius || gush->radius > kMaxRadius || gush->radius % kRadiusStep != 0) {
    return report(reader, 0,
                  "radius " + std::to_string(gush->radius) + " is not a multiple of 4 from 4 to 64");
  }
  for (int i = 0; i < kGushPlanes; ++i) {
    const uint8_t* entry = reader->data + entry_offset(i);
    if (entry[0] != kOpJumpNear) {
      return report(reader, entry_offset(i),
                    "entry " + std::to_string(i) + " begins with " + hex_byte(entry[0]) +
                        ", not with the near jump E9");
    }
    gush->displacement[i] = read_word(entry + 1);
  }
  // Entry 0 is the one jump whose target is known now; the others depend on plane lengths not yet
  // read.
  return check_entry(reader, *gush, 0, kGushHeaderSize);
}

}  // namespace

bool read_gush(const uint8_t* data, size_t size, Gush* gush, GushFault* fault) {
  Reader reader;
  reader.data = data;
  // The cut comes before the narrowing, so a size beyond 32 bits cannot wrap to a small one. One
  // byte above the limit is kept as the sign that the file is too long.
  reader.size = static_cast<uint32_t>(std::min<size_t>(size, kMaxGushSize + 1));
  reader.end = std::min<uint32_t>(reader.size, kMaxGushSize);
  reader.fault = fault;

  // Filled in place of *gush, so a fault halfway through leaves the caller's object untouched.
  Gush read;
  if (!read_header(&reader, &read))
    return false;
  uint32_t start = kGushHeaderSize;
  for (int i = 0; i < kGushPlanes; ++i) {
    if (i > 0 && !check_entry(&reader, read, i, start))
      return false;
    read.planes[i].start = static_cast<uint16_t>(start);
    if (!read_plane(&reader, i, &read.planes[i]))
      return false;
    start += read.planes[i].length;
  }
  if (start < reader.end) {
    return report(&reader, start, "bytes after the RETF of plane code " + std::to_string(kLastPlane));
  }
  // Reached when plane code 3 ends exactly at the limit and more bytes follow. The empty text is
  // not used, since report_end puts in its own message in this case.
  if (reader.size > reader.end)
    return report_end(&reader, start, "");
  if (gush)
    *gush = std::move(read);
  return true;
}

GushPlaneCounts count_plane_forms(const GushPlaneCode& plane) {
  GushPlaneCounts counts = {};
  bool first = true;
  for (const GushInstruction& instruction : plane.code) {
    ++counts.forms[static_cast<int>(instruction.op)];
    // A run is counted at its ADD DI. The first run may lack one, so a MOV AL as the very first
    // instruction counts too: MOV AL, STOSB, ADD DI, MOV AL, STOSB makes two runs.
    if (is_add(instruction.op) || (first && instruction.op == GushOp::kMovAl))
      ++counts.runs;
    // Counts the loads and not the stores, because one STOSW writes two bytes.
    if (instruction.op == GushOp::kMovAl || instruction.op == GushOp::kMovAh)
      ++counts.pixels;
    first = false;
  }
  return counts;
}

std::string describe_instruction(const GushInstruction& instruction) {
  const char* name = kGushOpName[static_cast<int>(instruction.op)];
  // The longest text, such as "MOV AL,[SI+0x1234]", takes 18 characters and its closing zero.
  char text[32];
  switch (instruction.op) {
    case GushOp::kAddDi8:
    case GushOp::kAddDi16: std::snprintf(text, sizeof text, "%s,%u", name, instruction.operand); break;
    case GushOp::kMovAl:
    case GushOp::kMovAh: std::snprintf(text, sizeof text, "%s,[SI+0x%04X]", name, instruction.operand); break;
    default: return name;
  }
  return text;
}
