// The pictures planetview makes: the map as it lies in the file, and the
// planet's disc as the display draws it. The disc is drawn the display's way:
// the map laid out in 512-byte rows, the gush run into the four planes of a
// 320-pixel unchained screen filled with the background colour, and the box
// read back out of the planes; live reads the whole screen back the same
// way. Pictures hold palette indices (0..80).
#pragma once

#include <cstdint>
#include <vector>

#include "gush/format.h"
#include "gush/reader.h"
#include "planetview/input_files.h"

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // row 0 at the top, width indices a row
};

// The map, 256 x 128 at scale 1: pixel (x, y) shows map row y, column x.
// Requires: scale >= 1.
Picture make_map_picture(const uint8_t map[kMapSize], int scale);

// The display's memory while drawing: the map as the gush reads it (one 64 KB
// segment, see lay_out_map) and the four planes of the screen.
struct DisplayMemory {
  std::vector<uint8_t> source;
  std::vector<uint8_t> planes[kGushPlanes];
};

// Lays map out in memory and gives the planes their 64 KB.
void prepare_display(const uint8_t map[kMapSize], DisplayMemory* memory);

// Reads the width x height rectangle at (x, y) of the unchained 320 x 200 screen held in memory's planes into
// out, row by row, as palette indices. Pixel (x, y) of the screen is byte y * 80 + x / 4 of plane x % 4.
// Requires: prepare_display has run; the rectangle lies on the screen.
void read_screen(const DisplayMemory& memory, int x, int y, int width, int height, uint8_t* out);

// The same, one pixel at a time: the plain form that read_screen's faster
// paths are tested against.
void read_screen_by_pixel(const DisplayMemory& memory, int x, int y, int width, int height, uint8_t* out);

// Side of the disc picture in pixels: 2R at scale 1.
int disc_side(const Gush& gush, int scale);

// Fills memory's planes with the background colour and runs the gush into
// them turned by turn columns (SI = turn), the box at (160 - R, 100 - R).
void draw_screen(const Gush& gush, int turn, DisplayMemory* memory);

// Draws the planet turned by turn columns (SI = turn) into memory's planes,
// the box centred on the screen, and copies the box, each pixel as a
// scale x scale square, into pixels (disc_side squared indices).
void draw_disc(const Gush& gush, int turn, int scale, DisplayMemory* memory, uint8_t* pixels);

Picture make_disc_picture(const Gush& gush, const uint8_t map[kMapSize], int turn, int scale);

// SI of frame f of a whole turn in frame_count even steps.
// Requires: 0 <= frame < frame_count <= 256.
int spin_turn(int frame, int frame_count);
