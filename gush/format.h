// The gush file, as the view compiler writes it and the display calls it:
// "GUSH.DAT" unless told otherwise.
//
//   offset 0        R, the radius the gush was compiled for (4..64, a multiple of 4)
//   offset 1+3i     entry i (i = 0..3): E9 lo hi, a near jump whose 16-bit
//                   displacement counts from offset 3i+4 to the start of plane code i
//   offset 13       plane code 0, then plane codes 1, 2 and 3; the file ends with
//                   the last byte of plane code 3
//
// A plane code is straight-line 8086 code built from seven instruction forms:
//   83 C7 n          ADD DI,imm8     n = 1..127
//   81 C7 lo hi      ADD DI,imm16    n >= 128
//   8A 84 lo hi      MOV AL,[SI+D]   D = 512 * latitude byte + longitude byte
//   8A A4 lo hi      MOV AH,[SI+D]
//   AB               STOSW
//   AA               STOSB
//   CB               RETF
// Entry i copies, for every on-planet pixel (row r, column k) with k mod 4 = i,
// the byte at DS:(SI + D) to ES:(DI0 + 80r + (k - i)/4). All offset arithmetic
// wraps at 64 KB. The map is read as 128 rows of 512 bytes.
#pragma once

#include <cstdint>

#include "common/map_file.h"
#include "common/screen.h"

constexpr const char* kGushFileName = "GUSH.DAT";
constexpr int kGushPlanes = kScreenPlanes;  // one entry a plane
constexpr int kEntrySize = 3;
constexpr uint16_t kGushHeaderSize = 1 + kGushPlanes * kEntrySize;  // 13
constexpr uint32_t kGushBufferSize = 0xFFFF;
constexpr uint16_t kSpaceLimit = 65500;
// A saved gush passed the space test after its last pixel, and only the
// closing STOSB and RETF follow that test, so no gush is longer than this.
constexpr uint32_t kMaxGushSize = kSpaceLimit + 2;

constexpr int kMinRadius = 4;
constexpr int kMaxRadius = 64;
constexpr int kRadiusStep = 4;  // every radius is a multiple of it
// SI = 0..kTurns - 1 turns the planet once, a map column at a time.
constexpr int kTurns = kMapColumns;

constexpr uint8_t kOpJumpNear = 0xE9;
constexpr uint8_t kOpAddImm8 = 0x83;
constexpr uint8_t kOpAddImm16 = 0x81;
constexpr uint8_t kModRmDi = 0xC7;
constexpr uint8_t kOpMovByte = 0x8A;
constexpr uint8_t kModRmAlSi = 0x84;
constexpr uint8_t kModRmAhSi = 0xA4;
constexpr uint8_t kOpStosw = 0xAB;
constexpr uint8_t kOpStosb = 0xAA;
constexpr uint8_t kOpRetf = 0xCB;

constexpr int kSourceRowPitch = 512;  // the map as the gush reads it
constexpr uint32_t kSegmentSize = 0x10000;
// The largest D a MOV may carry: latitude 127, longitude 255.
constexpr uint16_t kMaxSourceDisplacement = (kMapRows - 1) * kSourceRowPitch + (kMapColumns - 1);
// The 3-byte ADD DI carries a signed byte, so it serves steps of 1..127 only.
constexpr uint16_t kMaxShortStep = 127;

// Offset of entry i, and of the byte its displacement counts from.
constexpr uint16_t entry_offset(int i) { return static_cast<uint16_t>(1 + kEntrySize * i); }
constexpr uint16_t entry_base(int i) { return static_cast<uint16_t>(4 + kEntrySize * i); }
