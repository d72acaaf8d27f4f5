// The project's palette: one colour for each height class of the map (1 the
// deepest sea, 80 the highest snow) and colour 0 for the background. Colours
// are held as the VGA DAC takes them, 6 bits a component, so that the DOS
// display and every picture show the same colours.
#pragma once

#include <cstdint>

constexpr int kPaletteSize = 81;
constexpr int kBackgroundColour = 0;
// Where the sea meets the land: classes below it are the sea's blues, it is
// the first of the sandy coast.
constexpr int kFirstLandClass = 35;

extern const uint8_t kPalette[kPaletteSize][3];

// The colour of index (0..80) scaled to 8 bits a component, for pictures.
void palette_rgb(int index, uint8_t rgb[3]);
