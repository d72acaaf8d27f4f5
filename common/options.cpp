#include "common/options.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/console.h"

namespace {

// Long-only options get values past every character, so that getopt_long's
// answer names the option.
constexpr int kLongOnlyBase = 256;
constexpr size_t kHelpWidth = 80;
constexpr size_t kWidestOptionColumn = 30;

bool takes_value(const OptionSpec& entry) {
  return entry.kind != OptionKind::kFlag && entry.kind != OptionKind::kHelp &&
         entry.kind != OptionKind::kVersion;
}

int value_of(const std::vector<OptionSpec>& entries, size_t index) {
  return entries[index].short_name ? static_cast<unsigned char>(entries[index].short_name)
                                   : kLongOnlyBase + static_cast<int>(index);
}

const OptionSpec* find_by_value(const std::vector<OptionSpec>& entries, int value) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (value_of(entries, i) == value)
      return &entries[i];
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

// What the option's value must be, after "needs" or "takes".
std::string value_wanted(const OptionSpec& entry) {
  switch (entry.kind) {
    case OptionKind::kNumber: {
      if (entry.reader)
        return "a whole number";
      std::string wanted =
          "a whole number from " + std::to_string(entry.min) + " to " + std::to_string(entry.max);
      if (entry.step != 1)
        wanted += " in steps of " + std::to_string(entry.step);
      return wanted;
    }
    case OptionKind::kFileName: return "a file name";
    case OptionKind::kChoice: return std::string("one of ") + entry.choices;
    case OptionKind::kWords: return std::string("words from ") + entry.choices;
    case OptionKind::kText: return entry.wanted;
    default: return "no value";
  }
}

// The index of word among the blank-separated choices, or -1.
int choice_index(const char* choices, std::string_view word) {
  int index = 0;
  const char* p = choices;
  while (*p) {
    while (*p == ' ')
      ++p;
    const char* end = p;
    while (*end && *end != ' ')
      ++end;
    if (end > p && word == std::string_view(p, static_cast<size_t>(end - p)))
      return index;
    ++index;
    p = end;
  }
  return -1;
}

// Checks value against entry; on success number holds a number or a choice's
// index.
// The refusal's words are made only for a value that is refused.
std::string refusal(const OptionSpec& entry, std::string_view value) {
  return std::string("--") + entry.long_name + " takes " + value_wanted(entry) + ", not " + quote_word(value);
}

bool check_value(const OptionSpec& entry, const char* value, int* number, std::string* error) {
  switch (entry.kind) {
    case OptionKind::kNumber: {
      if (entry.reader) {
        if (entry.reader(value, number))
          return true;
      } else {
        long long parsed = 0;
        if (parse_integer(value, entry.min, entry.max, &parsed) && parsed % entry.step == 0) {
          *number = static_cast<int>(parsed);
          return true;
        }
      }
      *error = refusal(entry, value);
      return false;
    }
    case OptionKind::kFileName:
      if (*value == '\0') {
        *error = refusal(entry, value);
        return false;
      }
      if (entry.dash_refused && strcmp(value, "-") == 0) {
        *error = std::string("--") + entry.long_name + " cannot be '-': " + entry.dash_refused;
        return false;
      }
      return true;
    case OptionKind::kChoice:
      *number = choice_index(entry.choices, value);
      if (*number >= 0)
        return true;
      *error = refusal(entry, value);
      return false;
    case OptionKind::kWords:
      for (std::string_view word : split_words(value)) {
        if (choice_index(entry.choices, word) < 0) {
          *error = refusal(entry, word);
          return false;
        }
      }
      return true;
    case OptionKind::kText:
      if (entry.text_reader(value))
        return true;
      *error = refusal(entry, value);
      return false;
    default: return true;
  }
}

// What is wrong with a long option getopt_long took for no option of entries:
// unknown, or the start of several.
std::string long_fault(const std::vector<OptionSpec>& entries, const char* word, std::string* unknown) {
  std::string name(word + 2);
  name = name.substr(0, name.find('='));
  std::string candidates;
  int matches = 0;
  for (const OptionSpec& entry : entries) {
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

// Appends text wrapped to kHelpWidth, every line after the first indented
// by indent (the first starts at column at).
void append_wrapped(std::string* out, const char* text, size_t indent, size_t at) {
  std::string_view rest(text);
  size_t column = at;
  bool line_empty = true;
  while (!rest.empty()) {
    size_t end = rest.find(' ');
    std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (word.empty())
      continue;
    if (!line_empty && column + 1 + word.size() > kHelpWidth) {
      *out += '\n';
      out->append(indent, ' ');
      column = indent;
      line_empty = true;
    }
    if (!line_empty) {
      *out += ' ';
      ++column;
    }
    *out += word;
    column += word.size();
    line_empty = false;
  }
  *out += '\n';
}

std::string option_column(const OptionSpec& entry) {
  std::string left =
      entry.short_name ? std::string("  -") + entry.short_name + ", --" : std::string("      --");
  left += entry.long_name;
  if (entry.value_name)
    left += std::string(" ") + entry.value_name;
  return left;
}

}  // namespace

bool check_option_value(const OptionSpec& entry, const char* value, int* number, std::string* error) {
  return check_value(entry, value, number, error);
}

ParseResult walk_options(int argc, char** argv, const std::vector<OptionSpec>& entries, OptionTaker take,
                         void* context, std::vector<const char*>* words, std::string* error,
                         std::string* unknown) {
  // A leading ':' makes a missing value ':' rather than '?'.
  std::string shorts = ":";
  std::vector<option> longs;
  longs.reserve(entries.size() + 1);
  for (size_t i = 0; i < entries.size(); ++i) {
    const OptionSpec& entry = entries[i];
    if (entry.short_name) {
      shorts += entry.short_name;
      if (takes_value(entry))
        shorts += ':';
    }
    longs.push_back({entry.long_name, takes_value(entry) ? required_argument : no_argument, nullptr,
                     value_of(entries, i)});
  }
  longs.push_back({nullptr, 0, nullptr, 0});

  // 0 makes getopt_long start over, forgetting any earlier walk.
  optind = 0;
  opterr = 0;
  ParseResult found = ParseResult::kRun;
  std::string fault;
  bool faulty = false;
  for (;;) {
    int value = getopt_long(argc, argv, shorts.c_str(), longs.data(), nullptr);
    if (value == -1)
      break;
    const char* word = optind > 0 && optind <= argc ? argv[optind - 1] : nullptr;
    std::string message;
    if (value == ':') {
      const OptionSpec* entry = find_by_value(entries, optopt);
      message = !entry ? "option needs a value"
                       : "option " + quote_word(spelled(*entry, word)) + " needs " + value_wanted(*entry);
    } else if (value == '?') {
      // A known option here is a flag given a value; optopt 0 is a long
      // option that matched none or several.
      if (const OptionSpec* entry = find_by_value(entries, optopt)) {
        message = "option " + quote_word(std::string("--") + entry->long_name) + " takes no value";
      } else if (optopt != 0) {
        std::string spelled_short = std::string("-") + static_cast<char>(optopt);
        message = "unknown option " + quote_word(spelled_short);
        if (unknown && !faulty)
          *unknown = spelled_short;
      } else {
        message = long_fault(entries, word ? word : "--", faulty ? nullptr : unknown);
      }
    } else {
      const OptionSpec& entry = *find_by_value(entries, value);
      if (entry.kind == OptionKind::kHelp || entry.kind == OptionKind::kVersion) {
        if (found == ParseResult::kRun)
          found = entry.kind == OptionKind::kHelp ? ParseResult::kHelp : ParseResult::kVersion;
      } else if (!faulty) {
        int number = 0;
        const char* text = takes_value(entry) ? optarg : nullptr;
        if (!text || check_value(entry, text, &number, &message))
          take(context, static_cast<size_t>(&entry - entries.data()), text, number);
      }
    }
    if (!message.empty() && !faulty) {
      faulty = true;
      fault = message;
    }
  }
  if (found != ParseResult::kRun)
    return found;
  if (faulty) {
    *error = fault;
    return ParseResult::kUsageError;
  }
  words->assign(argv + optind, argv + argc);
  return ParseResult::kRun;
}

std::string help_text(const CommandSpec& command) {
  std::string text = std::string("Usage: ") + command.usage + "\n" + command.summary;
  if (!command.options.empty())
    text += "\n";
  size_t column = 0;
  for (const OptionSpec& entry : command.options) {
    size_t width = option_column(entry).size() + 2;
    if (width <= kWidestOptionColumn && width > column)
      column = width;
  }
  for (const OptionSpec& entry : command.options) {
    std::string left = option_column(entry);
    text += left;
    if (left.size() + 2 > column) {
      text += '\n';
      text.append(column, ' ');
    } else {
      text.append(column - left.size(), ' ');
    }
    append_wrapped(&text, entry.help, column, column);
  }
  if (*command.details)
    text += std::string("\n") + command.details;
  return text;
}

int finish_parse(const char* program, ParseResult result, const std::string& help, const std::string& error,
                 const std::string& help_command) {
  switch (result) {
    case ParseResult::kHelp: console_print("%s", help.c_str()); return finish_product_output(program, 0);
    case ParseResult::kVersion:
      console_print("%s", version_text(program).c_str());
      return finish_product_output(program, 0);
    case ParseResult::kUsageError:
      fputs(usage_error_text(program, error, help_command).c_str(), stderr);
      return kUsageStatus;
    case ParseResult::kRun: break;
  }
  return 0;
}

size_t edit_distance(std::string_view a, std::string_view b) {
  // Three rows of the table of distances between prefixes of a and b.
  std::vector<size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j)
    last[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t replace = last[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, replace});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

void take_slash_question_as_help(int argc, char** argv) {
  static char help[] = "--help";
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0)
      return;
    if (strcmp(argv[i], "/?") == 0)
      argv[i] = help;
  }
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

std::vector<std::string_view> split_words(std::string_view text) {
  auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < text.size()) {
    if (is_blank(text[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < text.size() && !is_blank(text[end]))
      ++end;
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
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

namespace {

// Whether a well-formed UTF-8 sequence is one of the marks, embeddings,
// overrides and isolates that make a terminal lay out what follows in
// another direction (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to
// U+2069): printed raw, they make a name read as something it is not.
bool turns_text_around(std::string_view sequence) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(sequence[i]); };
  if (sequence.size() == 2)
    return byte(0) == 0xD8 && byte(1) == 0x9C;
  if (sequence.size() != 3 || byte(0) != 0xE2)
    return false;
  if (byte(1) == 0x80)
    return byte(2) == 0x8E || byte(2) == 0x8F || (byte(2) >= 0xAA && byte(2) <= 0xAE);
  return byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9;
}

// The length of the UTF-8 sequence at the start of text that shows as
// printed characters: a printable ASCII byte, or a well-formed sequence of
// two to four bytes (no overlong form, no surrogate) that is no C1 control
// and turns no text around; 0 when text starts with anything else.
size_t printable_sequence(std::string_view text) {
  unsigned char lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80)
    return lead >= 0x20 && lead != 0x7F ? 1 : 0;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (text.size() < length)
    return 0;
  for (size_t i = 1; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF))
      return 0;
  }
  if (lead == 0xC2 && static_cast<unsigned char>(text[1]) <= 0x9F)
    return 0;  // U+0080 to U+009F: the C1 controls
  if (turns_text_around(text.substr(0, length)))
    return 0;
  return length;
}

}  // namespace

std::string quote_name(std::string_view name) {
  bool plain = true;
  for (size_t i = 0, step = 0; plain && i < name.size(); i += step) {
    step = printable_sequence(name.substr(i));
    plain = step != 0;
  }
  if (plain)
    return std::string(name);
  static const char kHex[] = "0123456789ABCDEF";
  std::string quoted = "$'";
  for (size_t i = 0; i < name.size();) {
    size_t step = printable_sequence(name.substr(i));
    if (step != 0) {
      char c = name[i];
      if (c == '\\' || c == '\'')
        quoted += '\\';
      quoted.append(name.substr(i, step));
      i += step;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(name[i++]);
    switch (c) {
      case '\a': quoted += "\\a"; break;
      case '\b': quoted += "\\b"; break;
      case '\t': quoted += "\\t"; break;
      case '\n': quoted += "\\n"; break;
      case '\v': quoted += "\\v"; break;
      case '\f': quoted += "\\f"; break;
      case '\r': quoted += "\\r"; break;
      case 0x1B: quoted += "\\e"; break;
      default:
        quoted += "\\x";
        quoted += kHex[c >> 4];
        quoted += kHex[c & 0xF];
    }
  }
  return quoted + "'";
}

std::string usage_error_text(const char* program, const std::string& message,
                             const std::string& help_command) {
  return std::string(program) + ": " + message + "\nTry '" + (help_command.empty() ? program : help_command) +
         " --help' for more information.\n";
}

std::string version_text(const char* program) {
  return std::string(program) + " (planet tools) " + PLANET_VERSION + "\n";
}
