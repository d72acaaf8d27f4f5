/*
 * Makes and removes scratch folders, and reads, writes and records files by their whole content.
 * The constructor aborts when it gets no folder, so root_ names a real one once it returns. The
 * byte versions go through the text ones, and take_snapshot reads contents with read_whole, so an
 * unreadable file counts as empty there too.
 */
#include "testing/scratch.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Not the user's temporary folder: programs run as an unprivileged user
// must be able to reach the folder they work in.
constexpr const char* kScratchPattern = "/tmp/planet_test.XXXXXX";

}  // namespace

ScratchFolder::ScratchFolder() {
  // mkdtemp writes the chosen name over the X's, so it needs a copy it may change.
  std::string pattern = kScratchPattern;
  if (!mkdtemp(pattern.data())) {
    // No test can go on without its folder.
    perror("mkdtemp");
    abort();
  }
  root_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // A folder without write or search permission would keep what it holds.
  std::error_code ignored;
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto& entry : fs::recursive_directory_iterator(root_, ignored)) {
    if (entry.is_directory(ignored))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(root_, ignored);
}

std::vector<std::string> ScratchFolder::names() const {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(root_))
    found.push_back(entry.path().filename().string());
  std::sort(found.begin(), found.end());
  return found;
}

std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> read_bytes(const fs::path& path) {
  std::string content = read_whole(path);
  return std::vector<uint8_t>(content.begin(), content.end());
}

bool write_whole(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // Closing flushes the buffered bytes, so a full disk may show only here; good() has to come
  // after it.
  out.close();
  return out.good();
}

bool write_bytes(const fs::path& path, const std::vector<uint8_t>& content) {
  return write_whole(path, std::string(content.begin(), content.end()));
}

Snapshot take_snapshot(const fs::path& folder) {
  Snapshot snapshot;
  for (auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string name = entry.path().lexically_relative(folder).string();
    // Links are tested first because is_directory and is_fifo follow them; a FIFO must not reach
    // read_whole, whose open would wait for a writer.
    if (entry.is_symlink())
      snapshot[name] = "-> " + fs::read_symlink(entry.path()).string();
    else if (entry.is_directory())
      snapshot[name] = "<folder>";
    else if (entry.is_fifo())
      snapshot[name] = "<fifo>";
    else
      snapshot[name] = read_whole(entry.path());
  }
  return snapshot;
}
