// Holds the display's own work in planetview's cycle model to PLANET.COM as
// assembled: every instruction of the routines the model counts, in the
// order nasm's listing gives them, with the listing's size, mnemonic and
// kinds of operand (register, memory, immediate).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "gush/cycles.h"

namespace {

struct Listed {
  std::string routine;
  std::string mnemonic;
  std::string operands;  // normalised, see operand_kinds
  int size;
  std::string source;
};

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string without_spaces(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\t')
      out += c;
  }
  return out;
}

bool is_register(const std::string& operand) {
  static const char* const kRegisters[] = {"al", "ah", "bl", "bh", "cl", "ch", "dl", "dh", "ax", "bx",
                                           "cx", "dx", "si", "di", "bp", "sp", "cs", "ds", "es", "ss"};
  return std::find(std::begin(kRegisters), std::end(kRegisters), operand) != std::end(kRegisters);
}

// "byte [westward], 0" -> "byte[mem],imm"; "[cs:last_count]" -> "[cs:mem]";
// a register stays; a number, a name or a sum of them is "imm". The model's
// "imm8" and "imm16" read as "imm".
std::string operand_kinds(const std::string& operands) {
  std::string text = lower(without_spaces(operands));
  text = std::regex_replace(text, std::regex(R"(\[cs:[^\]]*\])"), "[cs:MEM]");
  text = std::regex_replace(text, std::regex(R"(\[[^\]:]*\])"), "[MEM]");
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string operand = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!out.empty())
      out += ',';
    if (operand.empty() || is_register(operand) || operand.find('[') != std::string::npos)
      out += operand;
    else
      out += "imm";
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
  return lower(out);
}

bool is_transfer(const std::string& mnemonic) {
  return mnemonic == "call" || mnemonic == "ret" || mnemonic[0] == 'j';
}

// The instructions of the listing, each with the global label it stands under.
std::vector<Listed> read_listing(const char* path) {
  std::ifstream in(path);
  std::vector<Listed> listed;
  // line number, address, code bytes ([..] and (..) mark relocations), source
  const std::regex code_line(R"(^\s*\d+ [0-9A-F]{8} ([0-9A-F\[\]\(\)]+)(-?)\s+(.*)$)");
  const std::regex label_line(R"(^\s*\d+\s+([A-Za-z_][A-Za-z0-9_]*):.*$)");
  std::string routine;
  std::string line;
  std::smatch match;
  while (std::getline(in, line)) {
    if (std::regex_match(line, match, code_line)) {
      std::string source = match[3];
      source = source.substr(0, source.find(';'));
      std::string bytes = std::regex_replace(std::string(match[1]), std::regex(R"([\[\]\(\)])"), "");
      if (source.find_first_not_of(" \t") == std::string::npos) {
        if (!listed.empty())
          listed.back().size += static_cast<int>(bytes.size() / 2);  // a continued line
        continue;
      }
      size_t begin = source.find_first_not_of(" \t");
      size_t space = source.find_first_of(" \t", begin);
      Listed instruction;
      instruction.routine = routine;
      instruction.mnemonic = lower(source.substr(begin, space - begin));
      instruction.operands = space == std::string::npos ? "" : operand_kinds(source.substr(space));
      instruction.size = static_cast<int>(bytes.size() / 2);
      instruction.source = source.substr(begin);
      listed.push_back(instruction);
    } else if (std::regex_match(line, match, label_line)) {
      routine = match[1];
    }
  }
  return listed;
}

TEST(DisplayClocksTest, TheModelFollowsEveryInstructionOfTheRoutinesItCounts) {
  std::vector<Listed> listing = read_listing(PLANET_LISTING);
  ASSERT_GT(listing.size(), 100u) << "no listing at " << PLANET_LISTING;
  std::vector<std::string> routines;
  for (const DisplayStep& step : display_steps()) {
    if (std::find(routines.begin(), routines.end(), step.routine) == routines.end())
      routines.push_back(step.routine);
  }
  ASSERT_EQ(routines.size(), 5u);
  for (const std::string& routine : routines) {
    std::vector<Listed> assembled;
    for (const Listed& instruction : listing) {
      if (instruction.routine == routine)
        assembled.push_back(instruction);
    }
    std::vector<DisplayStep> modelled;
    for (const DisplayStep& step : display_steps()) {
      if (step.routine == routine)
        modelled.push_back(step);
    }
    ASSERT_EQ(modelled.size(), assembled.size()) << routine << ": instructions in the model and "
                                                 << "in planet.asm";
    for (size_t i = 0; i < modelled.size(); ++i) {
      std::string text = modelled[i].text;
      size_t space = text.find(' ');
      std::string mnemonic = lower(text.substr(0, space));
      const Listed& listed = assembled[i];
      SCOPED_TRACE(routine + ": \"" + listed.source + "\" against \"" + text + "\"");
      EXPECT_EQ(mnemonic, listed.mnemonic);
      EXPECT_EQ(static_cast<int>(modelled[i].size), listed.size);
      if (!is_transfer(mnemonic)) {
        std::string operands = space == std::string::npos ? "" : text.substr(space);
        operands = std::regex_replace(operands, std::regex("imm(8|16)"), "imm");
        operands = std::regex_replace(operands, std::regex(R"((^|,)\d+)"), "$1imm");
        EXPECT_EQ(operand_kinds(operands), listed.operands);
      }
    }
  }
}

// The far call into the gush, in the form the plane loop uses, costs what
// the model's far call says.
TEST(DisplayClocksTest, ThePlaneLoopsFarCallIsTheModelsFarCall) {
  int far_calls = 0;
  for (const DisplayStep& step : display_steps()) {
    if (std::string(step.text).rfind("CALL FAR", 0) != 0)
      continue;
    ++far_calls;
    EXPECT_EQ(step.times, 4);
    for (int c = 0; c < kCpuCount; ++c)
      EXPECT_EQ(step.clocks[c], far_call_clocks(static_cast<Cpu>(c))) << cpu_spec(static_cast<Cpu>(c)).name;
  }
  EXPECT_EQ(far_calls, 1);
}

}  // namespace
