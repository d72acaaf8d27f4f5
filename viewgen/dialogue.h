// The view dialogue: asks at the console for the planet's radius on screen
// and the two viewing angles, brings each into its range without asking
// again, and echoes the values the run will use. A value given beforehand
// (on the command line) is used without its prompt and settled the same way.
//
// A value is read as one token, up to white space: an optional sign and
// decimal digits of any length, taken in as they arrive, in constant memory;
// a token that cannot be a number is read no further than its message
// shows. A radius outside 4..64 becomes 32 and is
// then rounded down to a multiple of 4; an angle keeps the remainder of its
// division by 360, with the sign it was typed with. Anything else, and the
// end of the input, is an error that names the value it was reading.
#pragma once

#include <cstdio>
#include <string>

#include "viewgen/view.h"

constexpr int kDefaultRadius = 32;
constexpr int kAnglePeriod = 360;

// Reads text (size bytes, up to white space or not) as a whole decimal
// number with an optional sign. On success stores a value that settles
// exactly as the full number would: the number itself when it lies within
// +-719, else a number of the same sign between 360 and 719 in size with the
// same remainder modulo 360. Returns false when text is not such a number.
bool parse_view_number(const char* text, size_t size, int* value);

// Brings typed values into range: a radius outside 4..64 becomes 32, then
// loses its two lowest bits; each angle becomes its truncated remainder
// modulo 360. Valid for any int.
ViewParameters settle_view_parameters(int radius, int phi, int theta);

// A value that needs no prompt, already read by parse_view_number.
struct PresetValue {
  bool given = false;
  int value = 0;
};

struct ViewPresets {
  PresetValue radius;
  PresetValue phi;
  PresetValue theta;
};

// Runs the dialogue: for each value not preset, writes its prompt through
// the console printer and reads one token from input; then settles the three
// values and writes the echo. Returns false, with error naming the value and
// what stood in its place (and without the echo), when a token is not a
// whole number or the input ends first; at the end of the input the
// console's line is ended, since the prompt left it open.
bool read_view_parameters(FILE* input, const ViewPresets& presets, ViewParameters* view, std::string* error);

// The dialogue's questions alone, for a caller that settles a value itself:
// the values not preset asked and read as read_view_parameters does, and
// stored as read, neither settled nor echoed.
bool ask_view_values(FILE* input, const ViewPresets& presets, int* radius, int* phi, int* theta,
                     std::string* error);

// The echo of the values the run will use, through the console printer.
void echo_view_parameters(const ViewParameters& view);
