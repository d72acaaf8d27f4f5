// The table of hard cases every build's tests run (testing/hard_cases.txt):
// views whose samples fall within the bound margin of a cell bound, views
// given huge, negative and out-of-range values, and seeds, each with the
// SHA-256 of the file the Linux build makes of it. hard_cases_tool makes it.
#pragma once

#include <string>
#include <vector>

enum class HardCaseKind { kView, kSeed };

struct HardCase {
  HardCaseKind kind = HardCaseKind::kView;
  // A view's --radius, --phi and --theta as viewgen takes them, or the seed.
  std::vector<std::string> values;
  // How many of a view's cosines take the long way, -1 for a row kept for
  // its values.
  int near_bound = -1;
  std::string sha256;
};

// Reads the table at path. Returns false, with error naming the line, when
// the file cannot be read or a row is malformed.
bool read_hard_cases(const std::string& path, std::vector<HardCase>* cases, std::string* error);

// One row as the table writes it.
std::string format_hard_case(const HardCase& row);
