/*
 * Turns the table's text into rows and a row back into text. Both functions use the same order of
 * fields, kind first and digest last, so a change to one needs the other changed too.
 */
#include "testing/hard_cases.h"

#include <fstream>
#include <sstream>

bool read_hard_cases(const std::string& path, std::vector<HardCase>* cases, std::string* error) {
  std::ifstream file(path);
  if (!file) {
    *error = path + ": cannot be read";
    return false;
  }
  std::string line;
  // Skipped lines count as well, so the number in an error is the line's place in the file.
  for (int number = 1; std::getline(file, line); ++number) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;)
      fields.push_back(word);
    HardCase row;
    bool view = fields.size() == 6 && fields[0] == "view";
    bool seed = fields.size() == 3 && fields[0] == "seed";
    if (!view && !seed) {
      *error = path + ":" + std::to_string(number) + ": neither a view nor a seed row";
      return false;
    }
    row.kind = view ? HardCaseKind::kView : HardCaseKind::kSeed;
    row.values.assign(fields.begin() + 1, fields.begin() + (view ? 4 : 2));
    // A "-" leaves the -1 that format_hard_case writes back as "-".
    if (view && fields[4] != "-")
      row.near_bound = std::stoi(fields[4]);
    row.sha256 = fields.back();
    // Rows are appended, so those before a malformed line stay in cases.
    cases->push_back(row);
  }
  return true;
}

std::string format_hard_case(const HardCase& row) {
  std::string line = row.kind == HardCaseKind::kView ? "view" : "seed";
  for (const std::string& value : row.values)
    line += " " + value;
  if (row.kind == HardCaseKind::kView)
    line += " " + (row.near_bound < 0 ? std::string("-") : std::to_string(row.near_bound));
  return line + " " + row.sha256;
}
