#include "common/options.h"

#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Long-only options get values past every character, so that getopt_long's
// answer names the option.
constexpr int kLongOnlyBase = 256;

int value_of(const std::vector<OptionSpec>& table, size_t index) {
  return table[index].short_name ? static_cast<unsigned char>(table[index].short_name)
                                 : kLongOnlyBase + static_cast<int>(index);
}

const OptionSpec* find_by_value(const std::vector<OptionSpec>& table, int value) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (value_of(table, i) == value)
      return &table[i];
  }
  return nullptr;
}

// The option as the user wrote it: "-o" when the word was a short one.
std::string spelled(const OptionSpec& entry, const char* word) {
  bool long_form = word && strncmp(word, "--", 2) == 0;
  if (entry.short_name && !long_form)
    return std::string("-") + entry.short_name;
  return std::string("--") + entry.long_name;
}

// What is wrong with a long option getopt_long took for no option of table:
// unknown, or the start of several.
std::string long_fault(const std::vector<OptionSpec>& table, const char* word, std::string* unknown) {
  std::string name(word + 2);
  name = name.substr(0, name.find('='));
  std::string candidates;
  int matches = 0;
  for (const OptionSpec& entry : table) {
    if (strncmp(entry.long_name, name.c_str(), name.size()) == 0) {
      candidates += std::string(matches ? ", " : "") + "--" + entry.long_name;
      ++matches;
    }
  }
  if (matches > 1)
    return "option " + quote_word("--" + name) + " is ambiguous: " + candidates;
  if (unknown)
    *unknown = "--" + name;
  return "unknown option " + quote_word("--" + name);
}

}  // namespace

WalkResult walk_options(int argc, char** argv, const std::vector<OptionSpec>& table, int help_id,
                        int version_id, OptionTaker take, void* context, std::vector<const char*>* words,
                        std::string* error, std::string* unknown) {
  // A leading ':' makes a missing value ':' rather than '?'.
  std::string shorts = ":";
  std::vector<option> longs;
  for (size_t i = 0; i < table.size(); ++i) {
    const OptionSpec& entry = table[i];
    int has_arg = entry.value_name ? required_argument : no_argument;
    if (entry.short_name) {
      shorts += entry.short_name;
      if (entry.value_name)
        shorts += ':';
    }
    longs.push_back({entry.long_name, has_arg, nullptr, value_of(table, i)});
  }
  longs.push_back({nullptr, 0, nullptr, 0});

  // 0 makes getopt_long start over, forgetting any earlier walk.
  optind = 0;
  opterr = 0;
  WalkResult found = WalkResult::kRun;
  std::string fault;
  bool faulty = false;
  for (;;) {
    int value = getopt_long(argc, argv, shorts.c_str(), longs.data(), nullptr);
    if (value == -1)
      break;
    const char* word = optind > 0 && optind <= argc ? argv[optind - 1] : nullptr;
    std::string message;
    if (value == ':') {
      const OptionSpec* entry = find_by_value(table, optopt);
      message = "option " + quote_word(entry ? spelled(*entry, word) : "?") + " needs " +
                (entry ? entry->value_name : "a value");
    } else if (value == '?') {
      // A known option here is a flag given a value; optopt 0 is a long
      // option that matched none or several.
      const OptionSpec* entry = find_by_value(table, optopt);
      if (entry) {
        message = "option " + quote_word(std::string("--") + entry->long_name) + " takes no value";
      } else if (optopt != 0) {
        std::string spelled_short = std::string("-") + static_cast<char>(optopt);
        message = "unknown option " + quote_word(spelled_short);
        if (unknown && !faulty)
          *unknown = spelled_short;
      } else {
        message = long_fault(table, word ? word : "--", faulty ? nullptr : unknown);
      }
    } else {
      const OptionSpec* entry = find_by_value(table, value);
      if (entry->id == help_id || entry->id == version_id) {
        if (found == WalkResult::kRun)
          found = entry->id == help_id ? WalkResult::kHelp : WalkResult::kVersion;
      } else if (!take(context, entry->id, entry->value_name ? optarg : nullptr, &message) && message.empty())
        message = "bad value for " + quote_word(spelled(*entry, word));
    }
    if (!message.empty() && !faulty) {
      faulty = true;
      fault = message;
    }
  }
  if (found != WalkResult::kRun)
    return found;
  if (faulty) {
    *error = fault;
    return WalkResult::kError;
  }
  words->assign(argv + optind, argv + argc);
  return WalkResult::kRun;
}

bool take_output_name(const char* value, std::string* output, std::string* error) {
  if (*value == '\0') {
    *error = "the output file name is empty";
    return false;
  }
  if (strcmp(value, "-") == 0) {
    *error = "the output cannot be '-': standard output carries the console lines";
    return false;
  }
  *output = value;
  return true;
}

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

std::string usage_error_text(const char* program, const std::string& message) {
  return std::string(program) + ": " + message + "\nTry '" + program + " --help' for more information.\n";
}

std::string version_text(const char* program) {
  return std::string(program) + " (planet tools) " + PLANET_VERSION + "\n";
}
