// The console printer of the three programs. Every line a program shows goes
// through here, so that --quiet is one switch: console_progress lines are
// dropped when quiet, console_print lines never are. Output goes to standard
// output unless a test points it elsewhere.
#pragma once

#include <cstdio>

void set_console_quiet(bool quiet);
void set_console_output(FILE* stream);

// Prints a line the program always shows.
void console_print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints a progress line ("...\r"), unless the console is quiet.
void console_progress(const char* format, ...) __attribute__((format(printf, 1, 2)));
