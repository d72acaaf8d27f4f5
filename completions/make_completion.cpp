// Writes the bash completion of one program from its option tables, so that
// what Tab offers is what the program takes:
//
//   make_completion PROGRAM FILE
//
// Options are offered by their long names; after an option that takes a
// value, its file names, its choices, or its whole numbers when they are
// few (in numeric order); elsewhere the files of a command that takes any.
// planetview's first word is its command.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mapgen/options.h"
#include "planetview/options.h"
#include "viewgen/options.h"

namespace {

// The limit is inclusive: an option with 16 values gets them listed, one with 17 gets none.
constexpr int kMostNumbersOffered = 16;

std::string long_names(const CommandSpec& command) {
  std::string names;
  for (const OptionSpec& entry : command.options)
    names += std::string(names.empty() ? "" : " ") + "--" + entry.long_name;
  return names;
}

// The count is worked out before the loop runs: 0 to 10 by 4 gives 10 / 4 + 1 = 3 numbers, "0 4
// 8", so max itself is offered only when a whole number of steps reaches it. The result is "" when
// there are too many, which value_arm takes as nothing to offer.
std::string numbers_of(const OptionSpec& entry) {
  // The step is tested first because a step of 0 would divide by zero here, and one of 0 or less
  // would keep the loop below from ending.
  if (entry.step <= 0 || (entry.max - entry.min) / entry.step + 1 > kMostNumbersOffered)
    return "";
  std::string numbers;
  for (int value = entry.min; value <= entry.max; value += entry.step)
    numbers += (numbers.empty() ? "" : " ") + std::to_string(value);
  return numbers;
}

// The case arm that completes the value of entry, or "" for a flag.
std::string value_arm(const std::string& command, const OptionSpec& entry) {
  // For a program with commands, command arrives already in shell quotes with a space at its end,
  // so the pattern reads "NAME "--option and matches $command$prev in the script. For the others
  // it is empty and the option stands alone.
  std::string pattern = command + "--" + entry.long_name;
  if (entry.short_name)
    pattern += " | " + command + "-" + entry.short_name;
  std::string body;
  switch (entry.kind) {
    case OptionKind::kFileName:
      body =
          "      compopt -o filenames 2>/dev/null\n"
          "      mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n";
      break;
    case OptionKind::kNumber: {
      std::string numbers = numbers_of(entry);
      // Without nosort bash would list 10 before 2; a bash that lacks the option complains to
      // /dev/null and sorts. With no numbers the body stays empty, yet the arm is still written:
      // it returns with no offers, where otherwise file names would be proposed for a number.
      if (!numbers.empty())
        body =
            "      compopt -o nosort 2>/dev/null\n"
            "      mapfile -t COMPREPLY < <(compgen -W '" +
            numbers + "' -- \"$cur\")\n";
      break;
    }
    case OptionKind::kChoice:
    case OptionKind::kWords:
      // The choices land inside single quotes in the script, so they must hold no single quote
      // themselves, and compgen splits them at blanks.
      body = std::string("      mapfile -t COMPREPLY < <(compgen -W '") + entry.choices + "' -- \"$cur\")\n";
      break;
    // A flag gets no arm, so the word after it falls through to the options and files at the
    // script's end.
    default: return "";
  }
  return "    " + pattern + ")\n" + body + "      return\n      ;;\n";
}

std::string script(const char* program, const CommandSpec& top, const std::vector<CommandSpec>& commands) {
  std::string name = program;
  std::string text =
      "# bash completion for " + name + ", made from its option tables  -*- shell-script -*-\n\n";
  text += "_" + name + "() {\n";
  // Typing --output=FILE gives the words --output, = and FILE. With the cursor right after the
  // sign, cur is = and is emptied; further on, prev is = and the option is one word earlier. Both
  // end with prev as the option, which the arms below rely on.
  text +=
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
      "  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
      "  # bash splits --output=FILE at the equals sign.\n"
      "  if [[ $cur == = ]]; then\n"
      "    cur=\n"
      "  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n"
      "    prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
      "  fi\n"
      "  COMPREPLY=()\n\n";
  std::vector<CommandSpec> all = commands;
  if (commands.empty()) {
    all.push_back(top);
    text +=
        "  local command= options='" + long_names(top) + "' files=" + std::to_string(top.max_files) + "\n";
  } else {
    std::string names;
    for (const CommandSpec& command : commands)
      names += std::string(names.empty() ? "" : " ") + command.program;
    // The first word is settled here and returns, so the code after it can take COMP_WORDS[1] as a
    // finished command. An unknown one matches none of the names and returns without offers.
    text +=
        "  if ((COMP_CWORD == 1)); then\n"
        "    if [[ $cur == -* ]]; then\n"
        "      mapfile -t COMPREPLY < <(compgen -W '" +
        long_names(top) +
        "' -- \"$cur\")\n"
        "    else\n"
        "      mapfile -t COMPREPLY < <(compgen -W '" +
        names +
        "' -- \"$cur\")\n"
        "    fi\n"
        "    return\n"
        "  fi\n\n"
        "  local command=\"${COMP_WORDS[1]} \" options files\n"
        "  case $command in\n";
    for (const CommandSpec& command : commands)
      text += std::string("    \"") + command.program + " \") options='" + long_names(command) +
              "' files=" + std::to_string(command.max_files) + " ;;\n";
    text += "    *) return ;;\n  esac\n";
  }
  text += "\n  case $command$prev in\n";
  for (const CommandSpec& command : all) {
    std::string word = commands.empty() ? "" : std::string(command.program) + " ";
    for (const OptionSpec& entry : command.options)
      text += value_arm(word.empty() ? "" : "\"" + word + "\"", entry);
  }
  text +=
      "  esac\n"
      "  if [[ $cur == -* ]]; then\n"
      "    mapfile -t COMPREPLY < <(compgen -W \"$options\" -- \"$cur\")\n"
      "    return\n"
      "  fi\n"
      "  ((files > 0)) || return\n"
      "  compopt -o filenames 2>/dev/null\n"
      "  mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
      "}\n";
  text += "complete -F _" + name + " " + name + "\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: make_completion PROGRAM FILE\n");
    return 2;
  }
  std::string text;
  if (strcmp(argv[1], "mapgen") == 0) {
    text = script("mapgen", mapgen_command(), {});
  } else if (strcmp(argv[1], "viewgen") == 0) {
    text = script("viewgen", viewgen_command(), {});
  } else if (strcmp(argv[1], "planetview") == 0) {
    text = script("planetview", planetview_top_command(), planetview_commands());
  } else {
    fprintf(stderr, "make_completion: no program '%s'\n", argv[1]);
    return 2;
  }
  FILE* file = fopen(argv[2], "w");
  // Text may still sit in the stream's buffer after fputs succeeds, so a full disk can first show
  // in fclose; its result decides success too.
  if (!file || fputs(text.c_str(), file) < 0 || fclose(file) != 0) {
    fprintf(stderr, "make_completion: %s: cannot write\n", argv[2]);
    return 1;
  }
  return 0;
}
