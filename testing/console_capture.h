// Catches what the console printer prints, for tests, benchmarks and fuzz
// targets: while a ConsoleCapture lives, the console writes into memory,
// where text() reads it (a run whose lines only need to stay off the
// screen just never reads them). When it goes, the console is loud again and
// writes where it wrote before: into the capture this one was made inside
// of, or to standard output.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  // Everything printed since the capture began.
  std::string text();

  // Points the console back at the capture, after a test pointed it elsewhere.
  void resume();

 private:
  ConsoleCapture* outer_;
  FILE* stream_ = nullptr;
  char* buffer_ = nullptr;
  size_t size_ = 0;
};
