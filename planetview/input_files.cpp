#include "planetview/input_files.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/file.h"
#include "common/options.h"
#include "gush/format.h"
#include "planetview/options.h"

namespace {

// The largest piece one read of the file module moves.
constexpr uint32_t kReadChunk = 0x8000;

// Standard input is handle 0 in the file module, as in the system.
constexpr int kStandardInput = 0;

// The file's name as messages show it.
std::string shown(const char* path) {
  return strcmp(path, kStandardStream) == 0 ? "standard input" : quote_name(path);
}

std::string reason(const char* path, const char* what) {
  return shown(path) + ": " + what + ": " + strerror(file_error);
}

// Reads the file at path ("-": standard input) from start to end, without
// seeking, so that pipes and devices read as files do. Stops one byte past
// limit: data then holds limit + 1 bytes, and the file is longer than any
// valid one, however long it would have run.
bool read_whole(const char* path, uint32_t limit, std::vector<uint8_t>* data, std::string* error) {
  bool standard = strcmp(path, kStandardStream) == 0;
  int handle = standard ? kStandardInput : file_open(path, kOpenRead);
  if (handle < 0) {
    *error = reason(path, "cannot open");
    return false;
  }
  data->clear();
  size_t wanted = static_cast<size_t>(limit) + 1;
  bool ok = true;
  while (data->size() < wanted) {
    size_t done = data->size();
    size_t want = std::min<size_t>(kReadChunk, wanted - done);
    data->resize(done + want);
    uint16_t moved = file_read(handle, data->data() + done, static_cast<uint16_t>(want));
    data->resize(done + moved);
    if (moved == 0) {
      if (file_error != 0) {
        *error = reason(path, "cannot read");
        ok = false;
      }
      break;
    }
  }
  if (!standard)
    file_close(handle);
  return ok;
}

// The size of data as a message gives it: beyond limit it is only known to
// be longer.
std::string size_of(const std::vector<uint8_t>& data, uint32_t limit) {
  if (data.size() > limit)
    return "more than " + std::to_string(limit) + " bytes";
  return std::to_string(data.size()) + " bytes";
}

bool looks_like_gush(const std::vector<uint8_t>& data) {
  return data.size() <= kMaxGushSize && read_gush(data.data(), data.size(), nullptr, nullptr);
}

std::string map_fault(const char* name, const std::vector<uint8_t>& data, const std::string& what) {
  std::string message = std::string(name) + ": " + what;
  if (looks_like_gush(data))
    message += " (it looks like a gush file)";
  return message;
}

}  // namespace

bool load_map(const char* path, uint8_t map[kMapSize], std::string* error) {
  std::vector<uint8_t> data;
  if (!read_whole(path, kMapSize, &data, error))
    return false;
  return check_map(shown(path).c_str(), data.data(), data.size(), map, error);
}

bool check_map(const char* name, const uint8_t* data, size_t size, uint8_t map[kMapSize],
               std::string* error) {
  std::vector<uint8_t> bytes(data, data + std::min<size_t>(size, kMapSize + 1));
  if (bytes.size() != kMapSize) {
    *error = map_fault(name, bytes,
                       size_of(bytes, kMapSize) + ", a map file holds exactly " + std::to_string(kMapSize));
    return false;
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] < kLowestClass || bytes[i] > kHighestClass) {
      *error = map_fault(name, bytes,
                         "offset " + std::to_string(i) + ": byte " + std::to_string(bytes[i]) +
                             " is no height class (1 to 80)");
      return false;
    }
  }
  memcpy(map, bytes.data(), kMapSize);
  return true;
}

bool load_gush(const char* path, Gush* gush, std::string* error) {
  std::vector<uint8_t> data;
  if (!read_whole(path, kMaxGushSize, &data, error))
    return false;
  if (data.size() > kMaxGushSize) {
    *error = shown(path) + ": " + size_of(data, kMaxGushSize) + ", longer than any gush";
    return false;
  }
  GushFault fault;
  if (!read_gush(data.data(), data.size(), gush, &fault)) {
    *error = shown(path) + ": offset " + std::to_string(fault.offset) + ": " + fault.message;
    if (data.size() == static_cast<size_t>(kMapSize))
      *error += " (" + std::to_string(kMapSize) + " bytes: it looks like a map file)";
    return false;
  }
  return true;
}
