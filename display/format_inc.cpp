// Writes the map, gush and screen constants of the C++ headers as a NASM
// include for the DOS display program, so that the program reads and checks
// its files by the same numbers as the tools that write them:
//
//   MAP_ROWS equ 128
//
// Usage: format_inc OUTPUT
#include <cstdio>
#include <string>

#include "common/map_file.h"
#include "common/save.h"
#include "gush/format.h"
#include "gush/runner.h"

namespace {

void append_constant(std::string* text, const char* name, long value, const char* why) {
  char line[160];
  std::snprintf(line, sizeof line, "%-24s equ %ld%s%s\n", name, value, *why ? "  ; " : "", why);
  *text += line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: format_inc OUTPUT\n");
    return 2;
  }
  std::string text = "; The map file, the gush file and the screen, from the project's headers.\n";
  append_constant(&text, "MAP_FILE_BYTES", kMapSize, "");
  append_constant(&text, "MAP_ROWS", kMapRows, "");
  append_constant(&text, "MAP_COLUMNS", kMapColumns, "");
  append_constant(&text, "MAP_TURNS", kMapColumns, "SI = 0..255 turns the planet");
  append_constant(&text, "LOWEST_CLASS", kLowestClass, "");
  append_constant(&text, "HIGHEST_CLASS", kHighestClass, "");
  append_constant(&text, "SOURCE_ROW_PITCH", kSourceRowPitch, "the map as the gush reads it");
  append_constant(&text, "GUSH_PLANES", kGushPlanes, "");
  append_constant(&text, "GUSH_ENTRY_SIZE", kEntrySize, "");
  append_constant(&text, "GUSH_HEADER_BYTES", kGushHeaderSize, "");
  append_constant(&text, "GUSH_MAX_BYTES", kMaxGushSize, "");
  append_constant(&text, "MIN_RADIUS", kMinRadius, "");
  append_constant(&text, "MAX_RADIUS", kMaxRadius, "");
  append_constant(&text, "RADIUS_STEP", kRadiusStep, "");
  append_constant(&text, "OP_JUMP_NEAR", kOpJumpNear, "");
  append_constant(&text, "OP_ADD_IMM8", kOpAddImm8, "");
  append_constant(&text, "OP_ADD_IMM16", kOpAddImm16, "");
  append_constant(&text, "MODRM_DI", kModRmDi, "");
  append_constant(&text, "OP_MOV_BYTE", kOpMovByte, "");
  append_constant(&text, "MODRM_AL_SI", kModRmAlSi, "");
  append_constant(&text, "MODRM_AH_SI", kModRmAhSi, "");
  append_constant(&text, "OP_STOSW", kOpStosw, "");
  append_constant(&text, "OP_STOSB", kOpStosb, "");
  append_constant(&text, "OP_RETF", kOpRetf, "");
  append_constant(&text, "MAX_SHORT_STEP", kMaxShortStep, "");
  append_constant(&text, "MAX_SOURCE_DISPLACEMENT", kMaxSourceDisplacement, "");
  append_constant(&text, "SCREEN_WIDTH", kScreenWidth, "");
  append_constant(&text, "SCREEN_HEIGHT", kScreenHeight, "");
  append_constant(&text, "PLANE_ROW_BYTES", kPlaneRowBytes, "");
  if (!save_block(argv[1], text.data(), static_cast<uint16_t>(text.size()))) {
    std::fprintf(stderr, "format_inc: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
