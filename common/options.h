// Small helpers that the programs' command-line parsers share: reading a
// whole decimal number within a range, matching an option that takes a value
// in any of its spellings, and the one-line complaint about a bad command line.
#pragma once

#include <string>
#include <string_view>

// Parses text as a whole decimal integer: an optional sign and digits, nothing
// before or after. Returns false when text is not such a number or lies
// outside [min, max].
bool parse_integer(const char* text, long long min, long long max, long long* value);

enum class OptionMatch { kNo, kYes, kMissingValue };

// Matches argv[*index] against an option that takes a value, spelled
// "--long VALUE", "--long=VALUE" or, when short_name is not 0, "-s VALUE" and
// "-sVALUE". On kYes stores the value and moves *index to the option's last
// word; on kMissingValue the option stood last with nothing after it.
OptionMatch match_value_option(int argc, char** argv, int* index, const char* long_name,
                               char short_name, const char** value);

// Matches "-o FILE" and "--output FILE" in all their spellings. On kYes
// *output holds the name; on kMissingValue, also for an empty name, error
// says what is wrong.
OptionMatch match_output_option(int argc, char** argv, int* index, std::string* output,
                                std::string* error);

// The complaint about a word no option takes: "unknown option '-x'", or
// "unexpected argument 'x'" for a word that is not an option at all.
std::string unknown_word_error(const char* arg);

// True when arg is "--long" or, when short_name is not 0, "-s".
bool match_flag(const char* arg, const char* long_name, char short_name);

// A word from the command line or the input as a message shows it, in single
// quotes: bytes outside printable ASCII as \xNN, so that a message stays one
// line and sends no control codes to the terminal, and a long word cut short.
std::string quote_word(std::string_view word);

// "PROGRAM: MESSAGE (try 'PROGRAM --help')\n": what a program prints on
// standard error before it exits with kUsageStatus.
std::string usage_error_line(const char* program, const std::string& message);

constexpr int kUsageStatus = 2;
