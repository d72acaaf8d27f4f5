// The help live draws over the picture: each key's line of the key table in
// a 5 x 7 font of its own (tails below), white on dark blue, in a box in the
// middle of the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/screen.h"

// A rectangle of the screen, in pixels.
struct ScreenBox {
  int x, y, width, height;
};

// The help's lines: a heading, then each key's help line from the key table.
const std::vector<std::string>& live_help_lines();

// Where the help goes: a box in the middle of the screen, big enough for
// its lines.
ScreenBox help_box();

// Whether the help's font draws c; the others are drawn as blanks.
bool has_glyph(char c);

// Draws text in the help's white with its top left at x, y, 6 pixels a
// character, leaving the pixels between the strokes as they are.
// Requires: the text fits the screen there.
void draw_help_text(std::string_view text, int x, int y, uint8_t screen[kScreenPixels]);

// Draws the help over screen, the box hiding what was under it and nothing
// outside it touched.
void draw_help(uint8_t screen[kScreenPixels]);
