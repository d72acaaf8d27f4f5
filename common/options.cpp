#include "common/options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

bool parse_integer(const char* text, long long min, long long max, long long* value) {
  const char* p = text;
  if (*p == '+' || *p == '-')
    ++p;
  if (!isdigit(static_cast<unsigned char>(*p)))
    return false;
  for (; *p; ++p) {
    if (!isdigit(static_cast<unsigned char>(*p)))
      return false;
  }
  errno = 0;
  long long parsed = strtoll(text, nullptr, 10);
  if (errno == ERANGE || parsed < min || parsed > max)
    return false;
  *value = parsed;
  return true;
}

OptionMatch match_value_option(int argc, char** argv, int* index, const char* long_name,
                               char short_name, const char** value) {
  const char* arg = argv[*index];
  size_t long_length = strlen(long_name);
  bool long_form = strncmp(arg, "--", 2) == 0 && strncmp(arg + 2, long_name, long_length) == 0;
  if (long_form && arg[2 + long_length] == '=') {
    *value = arg + 3 + long_length;
    return OptionMatch::kYes;
  }
  bool whole = (long_form && arg[2 + long_length] == '\0') ||
               (short_name && arg[0] == '-' && arg[1] == short_name && arg[2] == '\0');
  if (!whole) {
    if (short_name && arg[0] == '-' && arg[1] == short_name && arg[2] != '\0') {
      *value = arg + 2;
      return OptionMatch::kYes;
    }
    return OptionMatch::kNo;
  }
  if (*index + 1 >= argc)
    return OptionMatch::kMissingValue;
  ++*index;
  *value = argv[*index];
  return OptionMatch::kYes;
}

OptionMatch match_output_option(int argc, char** argv, int* index, std::string* output,
                                std::string* error) {
  const char* arg = argv[*index];
  const char* value = nullptr;
  OptionMatch match = match_value_option(argc, argv, index, "output", 'o', &value);
  if (match == OptionMatch::kMissingValue) {
    *error = std::string(arg) + " needs a file name";
  } else if (match == OptionMatch::kYes && *value == '\0') {
    *error = "the output file name is empty";
    return OptionMatch::kMissingValue;
  } else if (match == OptionMatch::kYes) {
    *output = value;
  }
  return match;
}

std::string unknown_word_error(const char* arg) {
  return (arg[0] == '-' ? "unknown option " : "unexpected argument ") + quote_word(arg);
}

bool match_flag(const char* arg, const char* long_name, char short_name) {
  if (strncmp(arg, "--", 2) == 0 && strcmp(arg + 2, long_name) == 0)
    return true;
  return short_name && arg[0] == '-' && arg[1] == short_name && arg[2] == '\0';
}

std::string quote_word(std::string_view word) {
  static const char kHex[] = "0123456789ABCDEF";
  constexpr size_t kQuotedLength = 32;
  std::string quoted = "'";
  for (size_t i = 0; i < word.size() && i < kQuotedLength; ++i) {
    unsigned char c = static_cast<unsigned char>(word[i]);
    if (c >= 0x20 && c < 0x7F) {
      quoted += static_cast<char>(c);
    } else {
      quoted += "\\x";
      quoted += kHex[c >> 4];
      quoted += kHex[c & 0xF];
    }
  }
  if (word.size() > kQuotedLength)
    quoted += "...";
  return quoted + "'";
}

std::string usage_error_line(const char* program, const std::string& message) {
  return std::string(program) + ": " + message + " (try '" + program + " --help')\n";
}
