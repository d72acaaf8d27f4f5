// The view compiler's command line. Without arguments the program asks for
// all three view values and writes "GUSH.DAT" in the current folder; options
// give values without their prompts, choose the file, and quieten the
// console. Parsing prints nothing: the caller decides what to show.
#pragma once

#include <string>

#include "viewgen/dialogue.h"

struct ViewgenOptions {
  ViewPresets presets;
  std::string output;  // the gush file's name
  bool quiet = false;
};

enum class ViewgenStatus { kRun, kHelp, kVersion, kError };

// Reads argv[1..argc-1] into options, which start from the defaults. On
// kError, error holds one sentence saying what is wrong.
ViewgenStatus parse_viewgen_options(int argc, char** argv, ViewgenOptions* options, std::string* error);

// The text of --help.
const char* viewgen_help_text();
