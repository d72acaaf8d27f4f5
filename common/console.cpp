#include "common/console.h"

#include <cstdarg>

namespace {

bool quiet = false;
FILE* output = nullptr;

FILE* stream() { return output ? output : stdout; }

}  // namespace

void set_console_quiet(bool on) { quiet = on; }

void set_console_output(FILE* stream) { output = stream; }

void console_print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vfprintf(stream(), format, args);
  va_end(args);
}

void console_progress(const char* format, ...) {
  if (quiet)
    return;
  va_list args;
  va_start(args, format);
  vfprintf(stream(), format, args);
  va_end(args);
}
