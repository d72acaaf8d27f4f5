// The Windows file module and block saver, run under Wine or on Windows.
// There is no GoogleTest for Windows here: each case is a function that
// notes its failed checks, and the program's status says whether any failed.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/file.h"
#include "common/save.h"

namespace {

namespace fs = std::filesystem;

int failures = 0;
const char* current_case = "";

#define CHECK(condition)                                                                        \
  do {                                                                                          \
    if (!(condition)) {                                                                         \
      fprintf(stderr, "%s:%d: %s: failed: %s\n", __FILE__, __LINE__, current_case, #condition); \
      ++failures;                                                                               \
    }                                                                                           \
  } while (0)

// A fresh folder under the system's temporary folder, removed afterwards.
class Scratch {
 public:
  Scratch() {
    root_ = fs::temp_directory_path() / ("planet-file-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(root_);
    fs::create_directory(root_);
  }
  ~Scratch() {
    for (const auto& entry : fs::recursive_directory_iterator(root_))
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(root_);
  }

  // The name as the programs take it: UTF-8, the code page of the manifest.
  std::string name(const std::u8string& leaf) const {
    std::u8string text = (root_ / leaf).u8string();
    return std::string(text.begin(), text.end());
  }
  fs::path path(const std::u8string& leaf) const { return root_ / leaf; }
  int entries() const { return static_cast<int>(std::distance(fs::directory_iterator(root_), {})); }

 private:
  fs::path root_;
};

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_all(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void create_empties_an_existing_file() {
  Scratch scratch;
  std::string name = scratch.name(u8"data.bin");
  write_all(scratch.path(u8"data.bin"), "old content");
  int handle = file_open(name.c_str(), kOpenCreate);
  CHECK(handle >= 0);
  CHECK(file_length(handle) == 0);
  CHECK(file_write(handle, "a\nb", 3) == 3);
  CHECK(file_close(handle) == 0);
  CHECK(read_all(scratch.path(u8"data.bin")) == "a\nb");
}

void read_write_creates_a_missing_file_and_keeps_an_existing_one() {
  Scratch scratch;
  std::string name = scratch.name(u8"data.bin");
  int handle = file_open(name.c_str(), kOpenReadWrite);
  CHECK(handle >= 0);
  CHECK(file_error == 0);
  file_close(handle);
  CHECK(fs::exists(scratch.path(u8"data.bin")));
  write_all(scratch.path(u8"data.bin"), "kept");
  handle = file_open(name.c_str(), kOpenReadWrite);
  char buffer[8] = {};
  CHECK(file_read(handle, buffer, 2) == 2);
  CHECK(std::string(buffer) == "ke");
  file_close(handle);
  CHECK(read_all(scratch.path(u8"data.bin")) == "kept");
}

void read_mode_on_a_missing_file_fails() {
  Scratch scratch;
  std::string name = scratch.name(u8"data.bin");
  CHECK(file_open(name.c_str(), kOpenRead) == -1);
  CHECK(file_error == ENOENT);
  CHECK(!fs::exists(scratch.path(u8"data.bin")));
  std::string deeper = scratch.name(u8"missing/data.bin");
  CHECK(file_open(deeper.c_str(), kOpenRead) == -1);
  CHECK(file_error == ENOENT);
}

void reads_to_the_end_and_refuses_closed_handles() {
  Scratch scratch;
  write_all(scratch.path(u8"data.bin"), "a\r\nb\x1A");
  std::string name = scratch.name(u8"data.bin");
  int handle = file_open(name.c_str(), kOpenRead);
  CHECK(handle >= 5);
  char buffer[8];
  CHECK(file_read_far(handle, buffer, sizeof buffer) == 5);
  CHECK(std::string(buffer, 5) == "a\r\nb\x1A");
  CHECK(file_read(handle, buffer, sizeof buffer) == 0);
  CHECK(file_error == 0);
  CHECK(file_close(handle) == 0);
  CHECK(file_read(handle, buffer, sizeof buffer) == 0);
  CHECK(file_error == EBADF);
  CHECK(file_write_far(handle, buffer, 1) == 0);
  CHECK(file_error == EBADF);
  CHECK(file_close(handle) == -1);
  CHECK(file_length(handle) == -1);
  CHECK(file_seek(-1, 0, kSeekStart) == -1);
  CHECK(file_error == EBADF);
}

void seeks_and_tells_the_length() {
  Scratch scratch;
  write_all(scratch.path(u8"data.bin"), "0123456789abcdef");
  std::string name = scratch.name(u8"data.bin");
  int handle = file_open(name.c_str(), kOpenRead);
  char buffer[4] = {};
  CHECK(file_read(handle, buffer, 3) == 3);
  CHECK(file_length(handle) == 16);
  CHECK(file_seek_zero(handle) == 3);
  CHECK(file_seek(handle, 10, kSeekStart) == 10);
  CHECK(file_seek(handle, -4, kSeekCurrent) == 6);
  CHECK(file_seek(handle, 0, kSeekEnd) == 16);
  CHECK(file_seek(handle, -1, kSeekStart) == -1);
  CHECK(file_error == EINVAL);
  CHECK(file_seek(handle, 0, 3) == -1);
  CHECK(file_error == EINVAL);
  CHECK(file_seek(handle, 2, kSeekStart) == 2);
  CHECK(file_error == 0);
  file_close(handle);
}

void save_block_replaces_whole_and_leaves_nothing_else() {
  Scratch scratch;
  write_all(scratch.path(u8"data.bin"), std::string(5000, 'x'));
  std::string name = scratch.name(u8"data.bin");
  std::string block = "bytes\nas\r\nthey are\x1A";
  CHECK(save_block(name.c_str(), block.data(), static_cast<uint16_t>(block.size())) == 1);
  CHECK(file_error == 0);
  CHECK(read_all(scratch.path(u8"data.bin")) == block);
  CHECK(save_block(name.c_str(), "", 0) == 1);
  CHECK(fs::exists(scratch.path(u8"data.bin")) && fs::file_size(scratch.path(u8"data.bin")) == 0);
  CHECK(scratch.entries() == 1);
}

void save_whole_file_takes_names_in_any_script() {
  Scratch scratch;
  std::string block(70000, 'w');
  std::string name = scratch.name(u8"Ääni 地図 карта.DAT");
  CHECK(save_whole_file(name.c_str(), block.data(), block.size()) == 1);
  CHECK(read_all(scratch.path(u8"Ääni 地図 карта.DAT")) == block);
  CHECK(scratch.entries() == 1);
}

// A refused save leaves the old file as it was and no temporary file.
void save_block_refuses_and_keeps_the_old_file() {
  Scratch scratch;
  write_all(scratch.path(u8"old.bin"), "old");
  SetFileAttributesW(scratch.path(u8"old.bin").c_str(), FILE_ATTRIBUTE_READONLY);
  std::string read_only = scratch.name(u8"old.bin");
  CHECK(save_block(read_only.c_str(), "new", 3) == 0);
  CHECK(file_error == EACCES);
  CHECK(read_all(scratch.path(u8"old.bin")) == "old");

  fs::create_directory(scratch.path(u8"folder"));
  std::string folder = scratch.name(u8"folder");
  CHECK(save_block(folder.c_str(), "new", 3) == 0);
  CHECK(file_error == EISDIR);

  std::string missing = scratch.name(u8"missing/new.bin");
  CHECK(save_block(missing.c_str(), "new", 3) == 0);
  CHECK(file_error == ENOENT);

  // An open that shares nothing holds the file shut, as a program may.
  std::string held = scratch.name(u8"held.bin");
  write_all(scratch.path(u8"held.bin"), "held");
  HANDLE holder = CreateFileW(scratch.path(u8"held.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  CHECK(holder != INVALID_HANDLE_VALUE);
  CHECK(save_block(held.c_str(), "new", 3) == 0);
  CHECK(file_error == EACCES);
  CloseHandle(holder);
  CHECK(read_all(scratch.path(u8"held.bin")) == "held");

  CHECK(scratch.entries() == 3);
}

// A device cannot be replaced: the block goes straight through it.
void save_block_writes_through_a_device() {
  CHECK(save_block("NUL", "new", 3) == 1);
  CHECK(file_error == 0);
}

}  // namespace

int main() {
  struct {
    const char* name;
    void (*run)();
  } const kCases[] = {
      {"create_empties_an_existing_file", create_empties_an_existing_file},
      {"read_write_creates_a_missing_file_and_keeps_an_existing_one",
       read_write_creates_a_missing_file_and_keeps_an_existing_one},
      {"read_mode_on_a_missing_file_fails", read_mode_on_a_missing_file_fails},
      {"reads_to_the_end_and_refuses_closed_handles", reads_to_the_end_and_refuses_closed_handles},
      {"seeks_and_tells_the_length", seeks_and_tells_the_length},
      {"save_block_replaces_whole_and_leaves_nothing_else",
       save_block_replaces_whole_and_leaves_nothing_else},
      {"save_whole_file_takes_names_in_any_script", save_whole_file_takes_names_in_any_script},
      {"save_block_refuses_and_keeps_the_old_file", save_block_refuses_and_keeps_the_old_file},
      {"save_block_writes_through_a_device", save_block_writes_through_a_device},
  };
  for (const auto& test_case : kCases) {
    current_case = test_case.name;
    test_case.run();
  }
  printf("%zu cases, %d failed checks\n", std::size(kCases), failures);
  return failures == 0 ? 0 : 1;
}
