#include "planetview/account_text.h"

#include <cstdarg>
#include <cstdio>

void append_text(std::string* text, const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  *text += line;
}
