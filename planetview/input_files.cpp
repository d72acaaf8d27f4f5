#include "planetview/input_files.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/file.h"
#include "gush/format.h"

namespace {

// The largest piece one read of the file module moves.
constexpr uint32_t kReadChunk = 0x8000;

std::string reason(const char* path, const char* what) {
  return std::string(path) + ": " + what + ": " + strerror(file_error);
}

// Reads the whole file at path, refusing one longer than limit bytes (its
// length then comes back in *length with data empty).
bool read_whole(const char* path, uint32_t limit, std::vector<uint8_t>* data, int32_t* length,
                std::string* error) {
  int handle = file_open(path, kOpenRead);
  if (handle < 0) {
    *error = reason(path, "cannot open");
    return false;
  }
  *length = file_length(handle);
  if (*length < 0) {
    *error = reason(path, "cannot read");
    file_close(handle);
    return false;
  }
  data->clear();
  if (static_cast<uint32_t>(*length) > limit) {
    file_close(handle);
    return true;
  }
  data->resize(static_cast<size_t>(*length));
  size_t done = 0;
  while (done < data->size()) {
    size_t want = std::min<size_t>(kReadChunk, data->size() - done);
    uint16_t moved = file_read(handle, data->data() + done, static_cast<uint16_t>(want));
    if (moved == 0) {
      if (file_error == 0)
        *error = std::string(path) + ": cannot read: the file ended early";
      else
        *error = reason(path, "cannot read");
      file_close(handle);
      return false;
    }
    done += moved;
  }
  file_close(handle);
  return true;
}

}  // namespace

bool load_map(const char* path, uint8_t map[kMapSize], std::string* error) {
  std::vector<uint8_t> data;
  int32_t length = 0;
  if (!read_whole(path, kMapSize, &data, &length, error))
    return false;
  if (length != kMapSize) {
    *error = std::string(path) + ": " + std::to_string(length) +
             " bytes, a map file holds exactly " + std::to_string(kMapSize);
    return false;
  }
  for (int i = 0; i < kMapSize; ++i) {
    if (data[i] < kLowestClass || data[i] > kHighestClass) {
      *error = std::string(path) + ": offset " + std::to_string(i) + ": byte " +
               std::to_string(data[i]) + " is no height class (1 to 80)";
      return false;
    }
  }
  memcpy(map, data.data(), kMapSize);
  return true;
}

bool load_gush(const char* path, Gush* gush, std::string* error) {
  std::vector<uint8_t> data;
  int32_t length = 0;
  if (!read_whole(path, kMaxGushSize, &data, &length, error))
    return false;
  if (static_cast<uint32_t>(length) > kMaxGushSize) {
    *error = std::string(path) + ": " + std::to_string(length) +
             " bytes, longer than any gush (at most " + std::to_string(kMaxGushSize) + ")";
    return false;
  }
  GushFault fault;
  if (!read_gush(data.data(), data.size(), gush, &fault)) {
    *error = std::string(path) + ": offset " + std::to_string(fault.offset) + ": " + fault.message;
    return false;
  }
  return true;
}
