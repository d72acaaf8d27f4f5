// The values the web page takes from its fields and from its link's
// fragment, read by the tools' own option rules: the seed as mapgen's
// --seed, the radius and the angles as viewgen's options (any length,
// reduced as they are read), the turn as planetview disc's --turn, so that
// the page takes, refuses and words a fault as the tools do.
#pragma once

#include <string>
#include <string_view>

enum class PageValue { kSeed, kRadius, kPhi, kTheta, kTurn, kPaused, kMachine, kDos };
constexpr int kPageValueCount = 8;

// The machines a link's "machine" names, in the order of its stored index:
// the page's own pace, then the cost model's machines in the order of Cpu.
constexpr const char* kPageMachines = "none 8088 8086 80286";

// The value a field or a link's part names: "seed", "radius", "phi",
// "theta", "turn", "paused", "machine" (one of kPageMachines) or "dos" (0 or
// 1, the DOS panel opened at once). Returns false for any other name.
bool find_page_value(std::string_view name, PageValue* value);

// Reads text as the value's option reads it. On success *number holds the
// value as the option stores it (a view value reduced, not yet settled;
// paused 0 or 1); otherwise error holds the option walk's fault, such as
// "--phi takes a whole number, not 'abc'".
bool read_page_value(PageValue value, const char* text, int* number, std::string* error);

// The values a link gives, each as read_page_value stores it, and those it
// names with a value that is refused (and gives no good one for).
struct PageLink {
  bool given[kPageValueCount] = {};
  bool refused[kPageValueCount] = {};
  int number[kPageValueCount] = {};
};

// Reads a link's fragment ("seed=9&radius=48&paused=1", with or without its
// '#'): parts split at '&' (empty ones skipped), each NAME=VALUE with VALUE
// percent-decoded, a later good part winning over an earlier one of the
// same name. Fills *link with the good parts and returns the faults of the bad
// ones on one line ("the link: " and each fault, joined by "; "), or an
// empty string when there are none.
std::string read_page_link(std::string_view fragment, PageLink* link);
