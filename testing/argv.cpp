/*
 * Builds an argv of pointers into strings the object itself holds.
 */
#include "testing/argv.h"

CommandLine::CommandLine(const std::string& program, const std::vector<std::string>& words)
    : words_{program} {
  words_.insert(words_.end(), words.begin(), words.end());
  // Taken only once words_ has stopped growing, as growth would move the strings.
  for (std::string& word : words_)
    pointers_.push_back(word.data());
  pointers_.push_back(nullptr);
}

CommandLine CommandLine::from_bytes(const std::string& program, const uint8_t* data, size_t size) {
  std::vector<std::string> words;
  std::string word;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\0') {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  // A trailing NUL thus adds an empty last word.
  if (size > 0)
    words.push_back(word);
  return CommandLine(program, words);
}
