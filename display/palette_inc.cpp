// Writes the project's palette as a NASM include for the DOS display program,
// so that the program and every picture take their colours from one table:
//
//   PALETTE_SIZE equ 81
//           db  r, g, b  ; colour index
//
// Usage: palette_inc OUTPUT
#include <cstdio>
#include <string>

#include "common/palette.h"
#include "common/save.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: palette_inc OUTPUT\n");
    return 2;
  }
  std::string text = "; The palette in 6-bit DAC values, one line a colour index.\n";
  text += "PALETTE_SIZE equ " + std::to_string(kPaletteSize) + "\n";
  for (int index = 0; index < kPaletteSize; ++index) {
    char line[64];
    std::snprintf(line, sizeof line, "        db      %2d, %2d, %2d  ; %d\n", kPalette[index][0],
                  kPalette[index][1], kPalette[index][2], index);
    text += line;
  }
  if (!save_block(argv[1], text.data(), static_cast<uint16_t>(text.size()))) {
    std::fprintf(stderr, "palette_inc: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
