/*
 * Hands a byte vector to the whole-file saver and words its failure with the path and reason.
 */
#include "planetview/save_file.h"

#include <cstring>

#include "common/file.h"

bool save_file(const char* path, const std::vector<uint8_t>& data, std::string* error) {
  if (save_whole_file(path, data.data(), data.size()))
    return true;
  *error = std::string(path) + ": cannot write: " + strerror(file_error);
  return false;
}
