// The large pictures of a seed's planet, made in memory as PNG files by the
// tools' own encoder so that planetview and the page save the same bytes:
// the map at any width, its heights as 16-bit grey, a map file's cells
// scaled to a width, and the globe at a view as a square poster, each pixel
// the map cell seen at its centre by the sphere sampling's rule.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/map_file.h"
#include "mapgen/wide_map.h"

// The tEXt keyword of the heights picture; its text reads
// "min=MIN max=MAX base=BASE step=STEP": a grey level g stands for the
// height MIN + g / STEP, the base level BASE included.
constexpr const char* kHeightsKeyword = "planet heights";

constexpr int kMinGlobeSize = 8;
constexpr int kMaxGlobeSize = 4096;
constexpr int kDefaultGlobeSize = 1024;

// The map of seed width pixels wide and width / 2 high, palette indices.
// Requires: width even, kNarrowestWidth..kWidestWidth.
void encode_wide_map(uint16_t seed, int width, std::vector<uint8_t>* png);

// The heights of the same grid as 16-bit grey: (height - min) * step, step
// the largest whole number that keeps max - min within 65535 (1 for a flat
// grid), lowest black; the text chunk kHeightsKeyword says how to undo it,
// and import classes the picture by the range it states.
void encode_wide_heights(uint16_t seed, int width, std::vector<uint8_t>* png);

// The text of kHeightsKeyword for heights, and the step it names.
int heights_step(const WideHeights& heights);
std::string heights_text(const WideHeights& heights);

// A map file's 256 x 128 cells drawn width x width / 2: pixel (x, y) shows
// cell (y * 128 / (width / 2), x * 256 / width).
void encode_scaled_map(const uint8_t map[kMapSize], int width, std::vector<uint8_t>* png);

struct GlobeView {
  int radius = 32;  // 4..64, a multiple of 4, as viewgen settles it
  int phi = 0;      // -359..359
  int theta = 0;    // -359..359
  int turn = 0;     // 0..255 map columns, as SI turns the display's map
  int size = kDefaultGlobeSize;
};

// The width of the map a poster of size pixels is drawn from: the least
// multiple of 256 at least 22/7 times size (each pixel, even at the disc's
// centre, its own cell), at most kWidestWidth.
int globe_map_width(int size);

// The poster of the planet whose classes (width x width / 2, row after row)
// are given: pixel (k, i) of the size x size square samples the point
// ((2k + 1) R / size - R, R - (2i + 1) R / size) of the 2R x 2R box of the
// view, in the sphere sampling's perspective for radius R, and shows the
// cell it meets at width's resolution, turned by turn * width / 256 columns;
// off the planet the background. At size 2R from a 256-wide map this is the
// disc the display draws.
// Requires: width a multiple of 256 and even height width / 2.
void encode_globe(const uint8_t* classes, int width, const GlobeView& view, std::vector<uint8_t>* png);

// The same from the map of seed at globe_map_width(view.size).
void encode_seed_globe(uint16_t seed, const GlobeView& view, std::vector<uint8_t>* png);
