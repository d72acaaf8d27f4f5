// What the programs' command-line parsers share: one walk over the words
// with the C library's getopt_long (bundled short options, "--opt=value" and
// "--opt value", unambiguous abbreviations of long options, "--" ending the
// options, options and other words in any order), reading a whole decimal
// number within a range, quoting a word for a message, and the two-line
// complaint about a bad command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One option a program takes. id is the program's own name for it, handed
// back to its taker; value_name says what a missing value should have been
// ("a file name", "a number 0..65535") and is nullptr for a flag.
struct OptionSpec {
  const char* long_name;
  char short_name;  // 0 for a long name only
  int id;
  const char* value_name;
};

// Called once for each option met, with its value (nullptr for a flag).
// Returns false with error filled when the value is bad.
using OptionTaker = bool (*)(void* context, int id, const char* value, std::string* error);

enum class WalkResult { kRun, kHelp, kVersion, kError };

// Walks argv[1..argc) over table. The words that are no options, in order,
// land in *words. The help and version options (the ids given) win over
// every fault on the line, as long as they stand before "--"; otherwise the
// first fault comes back as kError with error saying what is wrong (and,
// when the fault is an option none of table matches, "-x" or the word up to
// any '=' in *unknown, so that a caller may say where it belongs). argv is
// reordered (options first), as getopt_long does. The walk starts afresh
// every time, so it may be called any number of times in one process.
WalkResult walk_options(int argc, char** argv, const std::vector<OptionSpec>& table, int help_id,
                        int version_id, OptionTaker take, void* context, std::vector<const char*>* words,
                        std::string* error, std::string* unknown = nullptr);

// Takes value as the name of the file a program makes beside its console
// lines: not empty, and not "-", since standard output carries those lines.
bool take_output_name(const char* value, std::string* output, std::string* error);

// Parses text as a whole decimal integer: an optional sign and digits, nothing
// before or after. Returns false when text is not such a number or lies
// outside [min, max].
bool parse_integer(const char* text, long long min, long long max, long long* value);

// A word from the command line or the input as a message shows it, in single
// quotes: bytes outside printable ASCII as \xNN, so that a message stays one
// line and sends no control codes to the terminal, and a long word cut short.
std::string quote_word(std::string_view word);

// "PROGRAM: MESSAGE\nTry 'PROGRAM --help' for more information.\n": what a
// program prints on standard error before it exits with kUsageStatus.
std::string usage_error_text(const char* program, const std::string& message);

// The first line of --version: "PROGRAM (planet tools) VERSION\n".
std::string version_text(const char* program);

constexpr int kUsageStatus = 2;
