#include "tests/x86core/clock_estimate.h"

namespace {

// Clocks on the 8088, the 8086 and the 80286.
struct Triple {
  uint32_t c8088, c8086, c80286;
};

uint32_t pick(const Triple& t, Cpu cpu) {
  switch (cpu) {
    case Cpu::k8088: return t.c8088;
    case Cpu::k8086: return t.c8086;
    case Cpu::k80286: return t.c80286;
  }
  return t.c8086;
}

// A form whose 8088 figure is the 8086's plus 4 for each word moved.
InstructionClocks form(Cpu cpu, uint32_t base8086, uint32_t words, uint32_t base80286,
                       uint32_t taken_extra8086 = 0, uint32_t taken_extra80286 = 0) {
  const Triple t{base8086 + 4 * words, base8086, base80286};
  const Triple extra{taken_extra8086, taken_extra8086, taken_extra80286};
  return {pick(t, cpu), pick(extra, cpu), true, 0, 0};
}

// The 8086's effective-address clocks of a ModRM byte with a memory operand.
uint32_t effective_address_clocks(uint8_t modrm) {
  const int mod = modrm >> 6;
  const int rm = modrm & 7;
  if (mod == 0 && rm == 6)
    return 6;
  static constexpr uint32_t kBase[8] = {7, 8, 8, 7, 5, 5, 5, 5};  // no displacement
  return mod == 0 ? kBase[rm] : kBase[rm] + 4;
}

struct Reads {
  uint8_t bytes, words;
};

// The memory an instruction reads, its operand, stack or far pointer. Stores
// are left out: the core reports them.
Reads count_reads(uint8_t op, int reg, bool memory) {
  const bool word = op & 1;
  const Reads operand = word ? Reads{0, 1} : Reads{1, 0};
  if (op < 0x40 && (op & 7) < 4)
    return memory ? operand : Reads{0, 0};
  if ((op >= 0x58 && op <= 0x5F) || op == 0x07 || op == 0x17 || op == 0x1F || op == 0xC3)
    return {0, 1};
  switch (op) {
    case 0x80:
    case 0x81:
    case 0x83: return memory ? (op == 0x80 ? Reads{1, 0} : Reads{0, 1}) : Reads{0, 0};
    case 0x84:
    case 0x85:
    case 0x86:
    case 0x87:
    case 0x8A:
    case 0x8B:
    case 0xD0:
    case 0xD1:
    case 0xD2:
    case 0xD3:
    case 0xF6:
    case 0xF7: return memory ? operand : Reads{0, 0};
    case 0x8E: return memory ? Reads{0, 1} : Reads{0, 0};
    case 0xA0:
    case 0xA1:
    case 0xA4:
    case 0xA5:
    case 0xAC:
    case 0xAD: return operand;
    case 0xCB: return {0, 2};
    case 0xCF: return {0, 3};
    case 0xFE:
    case 0xFF:
      if (!memory)
        return {0, 0};
      if (op == 0xFF && reg == 3)
        return {0, 2};  // CALL far
      if (op == 0xFF && (reg == 2 || reg == 6))
        return {0, 1};
      return reg <= 1 ? operand : Reads{0, 0};
    default: return {0, 0};
  }
}

// The clocks of the instruction's form; its reads are counted apart.
InstructionClocks timed_form(const uint8_t* code, int size, Cpu cpu) {
  int at = 0;
  uint32_t override_clocks = 0;
  bool repeated = false;
  while (at < size - 1) {
    const uint8_t prefix = code[at];
    if (prefix == 0x26 || prefix == 0x2E || prefix == 0x36 || prefix == 0x3E) {
      override_clocks = 2;
    } else if (prefix == 0xF2 || prefix == 0xF3) {
      repeated = true;
    } else if (prefix != 0xF0) {
      break;
    }
    ++at;
  }
  const uint8_t op = code[at];
  const bool has_modrm_byte = at + 1 < size;
  const uint8_t modrm = has_modrm_byte ? code[at + 1] : 0;
  const bool memory = has_modrm_byte && (modrm >> 6) != 3;
  const uint32_t ea = memory ? effective_address_clocks(modrm) + override_clocks : 0;
  const int reg = (modrm >> 3) & 7;
  const uint32_t word = op & 1;

  // ADD, OR, ADC, SBB, AND, SUB, XOR, CMP in their ModRM and accumulator forms.
  if (op < 0x40 && (op & 7) < 6) {
    const bool compare = (op & 0x38) == 0x38;
    if ((op & 7) >= 4)
      return form(cpu, 4, 0, 3);
    if (!memory)
      return form(cpu, 3, 0, 2);
    if (op & 2)
      return form(cpu, 9 + ea, word, compare ? 6 : 7);  // reg, mem
    if (compare)
      return form(cpu, 9 + ea, word, 6);
    return form(cpu, 16 + ea, 2 * word, 7);
  }
  if (op >= 0x40 && op <= 0x4F)
    return form(cpu, 2, 0, 2);  // INC, DEC reg16
  if (op >= 0x50 && op <= 0x57)
    return {pick({15, 11, 3}, cpu), 0, true, 0, 0};  // PUSH reg
  if (op >= 0x58 && op <= 0x5F)
    return {pick({12, 8, 5}, cpu), 0, true, 0, 0};  // POP reg
  if (op == 0x06 || op == 0x0E || op == 0x16 || op == 0x1E)
    return {pick({14, 10, 3}, cpu), 0, true, 0, 0};  // PUSH sreg
  if (op == 0x07 || op == 0x17 || op == 0x1F)
    return {pick({12, 8, 5}, cpu), 0, true, 0, 0};
  if (op >= 0x70 && op <= 0x7F)
    return form(cpu, 4, 0, 3, 12, 4);  // Jcc
  switch (op) {
    case 0x80:
    case 0x81:
    case 0x83: {
      const bool compare = reg == 7;
      const uint32_t words = op == 0x80 ? 0 : 1;
      if (!memory)
        return form(cpu, 4, 0, 3);
      if (compare)
        return form(cpu, 10 + ea, words, 6);
      return form(cpu, 17 + ea, 2 * words, 7);
    }
    case 0x84:
    case 0x85: return memory ? form(cpu, 9 + ea, word, 6) : form(cpu, 3, 0, 2);  // TEST
    case 0x86:
    case 0x87: return memory ? form(cpu, 17 + ea, 2 * word, 5) : form(cpu, 4, 0, 3);  // XCHG
    case 0x88:
    case 0x89: return memory ? form(cpu, 9 + ea, word, 3) : form(cpu, 2, 0, 2);
    case 0x8A:
    case 0x8B: return memory ? form(cpu, 8 + ea, word, 5) : form(cpu, 2, 0, 2);
    case 0x8C: return memory ? form(cpu, 9 + ea, 1, 3) : form(cpu, 2, 0, 2);
    case 0x8D: return form(cpu, 2 + ea, 0, 3);  // LEA
    case 0x8E: return memory ? form(cpu, 8 + ea, 1, 5) : form(cpu, 2, 0, 2);
    case 0x90: return form(cpu, 3, 0, 3);
    case 0x98: return form(cpu, 2, 0, 2);  // CBW
    case 0x99: return form(cpu, 5, 0, 2);  // CWD
    case 0xA0:
    case 0xA1: return form(cpu, 10 + override_clocks, word, 5);
    case 0xA2:
    case 0xA3: return form(cpu, 10 + override_clocks, word, 3);
    case 0xA4:
    case 0xA5: return repeated ? form(cpu, 17, 2 * word, 4) : form(cpu, 18, 2 * word, 5);  // MOVS
    case 0xA8:
    case 0xA9: return form(cpu, 4, 0, 3);
    case 0xAA:
    case 0xAB: return repeated ? form(cpu, 10, word, 3) : form(cpu, 11, word, 3);  // STOS
    case 0xAC:
    case 0xAD: return repeated ? form(cpu, 13, word, 4) : form(cpu, 12, word, 5);  // LODS
    case 0xC3: return {pick({20, 16, 11}, cpu), 0, true, 0, 0};
    case 0xCB: return {pick({34, 32, 15}, cpu), 0, true, 0, 0};
    case 0xC6:
    case 0xC7: return memory ? form(cpu, 10 + ea, word, 3) : form(cpu, 4, 0, 2);
    case 0xCD: return {pick({71, 51, 23}, cpu), 0, true, 0, 0};
    case 0xCF: return {pick({32, 24, 17}, cpu), 0, true, 0, 0};
    case 0xD0:
    case 0xD1: return memory ? form(cpu, 15 + ea, 2 * word, 7) : form(cpu, 2, 0, 2);
    case 0xD2:
    case 0xD3: return memory ? form(cpu, 20 + ea, 2 * word, 8) : form(cpu, 8, 0, 5);
    case 0xE2: return form(cpu, 5, 0, 4, 12, 4);  // LOOP
    case 0xE3: return form(cpu, 6, 0, 4, 12, 4);  // JCXZ
    case 0xE4:
    case 0xE5: return form(cpu, 10, word, 5);
    case 0xE6:
    case 0xE7: return form(cpu, 10, word, 3);
    case 0xE8: return {pick({23, 19, 7}, cpu), 0, true, 0, 0};
    case 0xE9:
    case 0xEB: return form(cpu, 15, 0, 7);
    case 0xEC:
    case 0xED: return form(cpu, 8, word, 5);
    case 0xEE:
    case 0xEF: return form(cpu, 8, word, 3);
    case 0xF6:
    case 0xF7:
      switch (reg) {
        case 0: return memory ? form(cpu, 11 + ea, word, 6) : form(cpu, 5, 0, 3);  // TEST
        case 2:
        case 3: return memory ? form(cpu, 16 + ea, 2 * word, 7) : form(cpu, 3, 0, 2);  // NOT, NEG
        case 4:
        case 5: return form(cpu, word ? 118 : 70, 0, word ? 21 : 13);   // MUL, IMUL
        default: return form(cpu, word ? 144 : 80, 0, word ? 22 : 14);  // DIV, IDIV
      }
    case 0xF8:
    case 0xF9:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFD: return form(cpu, 2, 0, 2);
    case 0xFE:
    case 0xFF:
      if (op == 0xFF && reg == 3)
        return {pick({53 + ea, 37 + ea, 16}, cpu), 0, true, 0, 0};  // CALL far
      if (op == 0xFF && reg == 2)
        return memory ? form(cpu, 21 + ea, 2, 11) : form(cpu, 16, 0, 7);
      if (reg <= 1)
        return memory ? form(cpu, 15 + ea, 2 * word, 7) : form(cpu, 3, 0, 2);
      break;
    default:
      if (op >= 0xB0 && op <= 0xBF)
        return form(cpu, 4, 0, 2);  // MOV reg, imm
      if (op >= 0x91 && op <= 0x97)
        return form(cpu, 3, 0, 3);  // XCHG AX, reg
      break;
  }
  InstructionClocks guess = form(cpu, 10, 0, 5);
  guess.known = false;
  return guess;
}

}  // namespace

InstructionClocks estimate_instruction(const uint8_t* code, int size, Cpu cpu) {
  InstructionClocks clocks = timed_form(code, size, cpu);
  int at = 0;
  while (at < size - 1 && (code[at] == 0x26 || code[at] == 0x2E || code[at] == 0x36 || code[at] == 0x3E ||
                           code[at] == 0xF2 || code[at] == 0xF3 || code[at] == 0xF0))
    ++at;
  const bool has_modrm_byte = at + 1 < size;
  const uint8_t modrm = has_modrm_byte ? code[at + 1] : 0;
  const Reads reads = count_reads(code[at], (modrm >> 3) & 7, has_modrm_byte && (modrm >> 6) != 3);
  clocks.read_bytes = reads.bytes;
  clocks.read_words = reads.words;
  return clocks;
}
