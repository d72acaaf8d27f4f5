// Scratch folders and whole-file reads and writes for tests. A ScratchFolder
// is a fresh folder under /tmp, removed with all it holds when the object
// goes, even after a test took away its permission bits. read_whole and
// write_whole move a file's bytes in one call, as text or as bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::string path(const std::string& name) const { return (root_ / name).string(); }
  std::vector<std::string> names() const;  // what the folder holds at the top, sorted

 private:
  std::filesystem::path root_;
};

// A missing or unreadable file reads as empty.
std::string read_whole(const std::filesystem::path& path);
std::vector<uint8_t> read_bytes(const std::filesystem::path& path);

// Creates or empties the file; false when it cannot be written whole.
bool write_whole(const std::filesystem::path& path, const std::string& content);
bool write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& content);

// What a folder holds, below it at any depth: every name with its content, a
// link as "-> BODY" (not read through), a folder as "<folder>", a FIFO as
// "<fifo>". Two snapshots that are equal saw the same folder.
using Snapshot = std::map<std::string, std::string>;
Snapshot take_snapshot(const std::filesystem::path& folder);
