// What the fuzz targets share: turning fuzz bytes into a command line, and
// stopping loudly when a property that must hold for every input does not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The words of a command line: argv[0] is program, then the fuzz bytes split
// at every NUL. Owns the strings that argv points into.
class FuzzArgv {
 public:
  FuzzArgv(const char* program, const uint8_t* data, size_t size) {
    words_.emplace_back(program);
    std::string word;
    for (size_t i = 0; i < size; ++i) {
      if (data[i] == '\0') {
        words_.push_back(word);
        word.clear();
      } else {
        word += static_cast<char>(data[i]);
      }
    }
    if (size > 0)
      words_.push_back(word);
    for (std::string& w : words_)
      pointers_.push_back(w.data());
    pointers_.push_back(nullptr);
  }

  int argc() const { return static_cast<int>(words_.size()); }

  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

// A property every input must keep; a break is a finding, so the run stops
// with the input saved as a crash.
#define FUZZ_CHECK(condition)                                                       \
  do {                                                                              \
    if (!(condition)) {                                                             \
      fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
      abort();                                                                      \
    }                                                                               \
  } while (0)
