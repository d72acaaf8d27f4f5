// A command line for the option parsers' tests and fuzz targets: argv[0] the
// program, then the words, with the nullptr getopt_long expects after them.
// Owns the strings argv points into; the parsers may reorder argv itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CommandLine {
 public:
  CommandLine(const std::string& program, const std::vector<std::string>& words);
  // argv points into the strings, which a copy or a move would not keep.
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // The words are the bytes split at every NUL (none for no bytes).
  static CommandLine from_bytes(const std::string& program, const uint8_t* data, size_t size);

  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};
