// printf-style formatting into a std::string of whatever length the text
// takes, for the tests' messages and listings: a line is never cut short to
// fit a buffer.
#pragma once

#include <string>

std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
