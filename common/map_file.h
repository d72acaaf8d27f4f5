// The planet map file, as the map maker writes it and the gush, the pictures
// and the display read it.
//
//   name      "TALU.DAT" unless told otherwise
//   size      32768 bytes, no header: 128 rows of 256 bytes
//   byte      row * 256 + column holds the height class of cell (row, column);
//             row 0 is the northmost and row 127 the southmost, column 255
//             borders column 0 (the longitudes wrap)
//   class     1 is the lowest, 80 marks exactly the cells at the highest
//             height; no byte holds anything else
#pragma once

#include <cstdint>

constexpr const char* kMapFileName = "TALU.DAT";
constexpr int kMapRows = 128;
constexpr int kMapColumns = 256;
constexpr int kMapSize = kMapRows * kMapColumns;  // 32768
constexpr uint8_t kLowestClass = 1;
constexpr uint8_t kHighestClass = 80;
