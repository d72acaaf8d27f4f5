// The line builder that the gush's accounts (the dump and the cycle estimate)
// write with: printf-style text appended to a string.
#pragma once

#include <string>

// Appends the formatted text to *text; a piece longer than 255 bytes is cut.
void append_text(std::string* text, const char* format, ...) __attribute__((format(printf, 2, 3)));
