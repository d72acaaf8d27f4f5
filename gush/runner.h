// The gush runner: executes decoded plane codes as the 8086 would, over a
// map and a destination that are 64 KB segments, with SI and DI wrapping at
// 64 KB. Also lays a map file out as the gush reads it, and draws whole
// frames the way the display program does.
#pragma once

#include <cstdint>

#include "common/screen.h"
#include "gush/format.h"
#include "gush/reader.h"

// Runs plane code `plane` (0..3) with DS = source, ES = destination (each
// kSegmentSize bytes) and the given SI and DI, up to its RETF (or the end of
// its code, for a hand-made plane without one). Returns DI on return. Any
// decoded plane is safe to run: every address is taken modulo 64 KB, and the
// short ADD DI is sign-extended as the 8086 does.
uint16_t run_plane(const Gush& gush, int plane, const uint8_t* source, uint16_t si, uint8_t* destination,
                   uint16_t di);

// Lays the map (common/map_file.h) out as 128 rows of 512 bytes, each row's 256 bytes
// followed by the same 256 bytes again, so that SI = 0..255 turns the planet.
// segment holds kSegmentSize bytes.
void lay_out_map(const uint8_t* map, uint8_t* segment);

// Runs entry i into planes[i] for i = 0..3, each from DI = di0: one frame of
// the display with the box's left edge on a multiple of four. A plane with
// copies is drawn from them, one read and one write a byte; any other plane
// is run instruction by instruction. The planes come out the same either way.
void draw_frame(const Gush& gush, const uint8_t* source, uint16_t si, uint8_t* const planes[kGushPlanes],
                uint16_t di0);
