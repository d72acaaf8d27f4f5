// The programs' command lines, each command described by one table: every
// option's names, the kind of value it takes, its help line and the member
// of the command's options it sets. One walk with the C library's
// getopt_long reads any table (bundled short options, "--opt=value" and
// "--opt value", unambiguous abbreviations of long options, "--" ending the
// options, options and other words in any order), takes and checks the
// values and words every fault the same way; the same table makes the
// command's --help text and its bash completion.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/exit_status.h"

enum class OptionKind {
  kFlag,      // no value
  kNumber,    // a whole decimal number within min..max, a multiple of step
  kFileName,  // not empty; "-" only where dash_refused is nullptr
  kChoice,    // one of choices; its index is stored
  kWords,     // blank-separated words, each one of choices; stored as typed
  kText,      // a value text_reader accepts, as wanted words it; stored as typed
  kHelp,      // shows the help; wins over every fault before "--"
  kVersion,   // shows the version; as kHelp
};

// A reader for numbers with rules of their own (any length, reduced as it
// goes); it replaces the min..max check, which then names the usual values.
using NumberReader = bool (*)(const char* text, int* value);

// A reader for a value of kText: true when text is such a value.
using TextReader = bool (*)(const char* text);

// What an option is, apart from where its value goes.
struct OptionSpec {
  const char* long_name;
  char short_name = 0;  // 0: a long name only
  OptionKind kind = OptionKind::kFlag;
  const char* value_name = nullptr;  // in the help: "--seed N"
  const char* help = "";             // one sentence; the help text wraps it
  int min = 0;
  int max = 0;
  int step = 1;
  NumberReader reader = nullptr;
  const char* choices = nullptr;       // kChoice and kWords: the words, blank-separated
  const char* dash_refused = nullptr;  // kFileName: why "-" cannot be the name
  TextReader text_reader = nullptr;    // kText
  const char* wanted = nullptr;        // kText: what the value must be, after "takes"
};

// One row of a command's table: the option and the member of Options it
// sets. flag takes kFlag; number or number16 kNumber and kChoice; text
// kFileName, kWords and kText. given, when set, turns true once the option is met.
template <typename Options>
struct OptionRow {
  OptionSpec entry;
  bool Options::*flag = nullptr;
  int Options::*number = nullptr;
  uint16_t Options::*number16 = nullptr;  // kNumber within 0..65535
  std::string Options::*text = nullptr;
  bool Options::*given = nullptr;
};

// A command as its help and completion show it.
struct CommandSpec {
  const char* program;  // "mapgen", or a planetview command: "map"
  const char* usage;    // after "Usage: "
  const char* summary;  // the lines under the usage line
  std::vector<OptionSpec> options;
  const char* details = "";  // the text after the options
  int max_files = 0;         // how many file names it takes beside the options
};

// The one outcome of parsing a command line, for every program.
enum class ParseResult { kRun, kHelp, kVersion, kUsageError };

// Walks argv[1..argc) over entries, handing each option met to take with its
// row's index and its value once checked (nullptr for a flag; number holds
// a number's value or a choice's index). The words that are no options, in order, land in *words. Help
// and version win over every fault on the line, as long as they stand before
// "--"; otherwise the first fault comes back as kUsageError with error
// saying what is wrong (and, when the fault is an option none of entries
// matches, "-x" or the word up to any '=' in *unknown, so that a caller may
// say where it belongs). argv is reordered (options first), as getopt_long
// does. Every walk starts afresh.
using OptionTaker = void (*)(void* context, size_t index, const char* value, int number);
ParseResult walk_options(int argc, char** argv, const std::vector<OptionSpec>& entries, OptionTaker take,
                         void* context, std::vector<const char*>* words, std::string* error,
                         std::string* unknown = nullptr);

// Checks value as the walk checks the value of entry's option: on success
// number holds a number's value or a choice's index; otherwise error says
// what is wrong, in the words of the walk's fault ("--seed takes ...").
bool check_option_value(const OptionSpec& entry, const char* value, int* number, std::string* error);

// The entries of a table (a vector or an array of rows), in order.
template <typename Table>
std::vector<OptionSpec> specs_of(const Table& table) {
  std::vector<OptionSpec> entries;
  entries.reserve(std::size(table));
  for (const auto& row : table)
    entries.push_back(row.entry);
  return entries;
}

// walk_options over a table, its values stored in *options. A table made
// while compiling (a constexpr array) costs a run nothing to set up.
template <typename Table, typename Options>
ParseResult parse_table(int argc, char** argv, const Table& table, Options* options,
                        std::vector<const char*>* words, std::string* error, std::string* unknown = nullptr) {
  struct Context {
    const Table* table;
    Options* options;
  } context{&table, options};
  auto take = [](void* opaque, size_t index, const char* value, int number) {
    auto* c = static_cast<Context*>(opaque);
    const OptionRow<Options>& row = (*c->table)[index];
    Options* o = c->options;
    if (row.flag)
      o->*row.flag = true;
    if (row.number)
      o->*row.number = number;
    if (row.number16)
      o->*row.number16 = static_cast<uint16_t>(number);
    if (row.text && value)
      o->*row.text = value;
    if (row.given)
      o->*row.given = true;
  };
  return walk_options(argc, argv, specs_of(table), take, &context, words, error, unknown);
}

// The text of --help: "Usage: ", the usage and the summary, every option with
// its help wrapped to 80 columns, then the details.
std::string help_text(const CommandSpec& command);

// "PROGRAM: MESSAGE\nTry 'PROGRAM --help' for more information.\n": what a
// program prints on standard error before it exits with kUsageStatus. A
// command's fault names the command's help instead: help_command
// "planetview map" gives "Try 'planetview map --help'".
std::string usage_error_text(const char* program, const std::string& message,
                             const std::string& help_command = "");

// The first line of --version: "PROGRAM (planet tools) VERSION\n".
std::string version_text(const char* program);

// What a main does with a parse that did not end in kRun: the help or the
// version on standard output, or the complaint on standard error. Returns
// the exit status (0, 1 when the help could not be written, kUsageStatus).
// help_command is that of usage_error_text.
int finish_parse(const char* program, ParseResult result, const std::string& help, const std::string& error,
                 const std::string& help_command = "");

// Parses text as a whole decimal integer: an optional sign and digits, nothing
// before or after. Returns false when text is not such a number or lies
// outside [min, max].
bool parse_integer(const char* text, long long min, long long max, long long* value);

// A word from the command line or the input as a message shows it, in single
// quotes: bytes outside printable ASCII as \xNN, so that a message stays one
// line and sends no control codes to the terminal, and a long word cut short.
std::string quote_word(std::string_view word);

// A file name as a message or a console line shows it: as it stands when it
// is UTF-8 without control characters, so that every ordinary name reads as
// typed; otherwise whole in the shell's $'...' quoting, controls as \n, \t,
// \e and the like, any other control (C1 ones too), the bidirectional marks,
// embeddings, overrides and isolates, and every byte that is no part of
// UTF-8 as \xNN, so that the line stays one line, reads in the order its
// bytes stand, sends no control codes to the terminal, and the name can be
// pasted back into a shell.
std::string quote_name(std::string_view name);

// The words of text, split at blanks (spaces, tabs, line ends), in order;
// each view points into text.
std::vector<std::string_view> split_words(std::string_view text);

// The fewest edits that turn a into b, each edit a byte inserted, deleted or
// replaced, or two neighbours swapped: how far a typing slip is from a name.
size_t edit_distance(std::string_view a, std::string_view b);

// Windows users ask for help with "/?"; there it stands for "--help" in
// argv[1..argc). Elsewhere "/?" is a file name like any other.
void take_slash_question_as_help(int argc, char** argv);
