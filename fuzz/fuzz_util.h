// What the fuzz targets share: stopping loudly when a property that must
// hold for every input does not, and a file to hand an input to code that
// reads files.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// A property every input must keep; a break is a finding, so the run stops
// with the input saved as a crash.
#define FUZZ_CHECK(condition)                                                          \
  do {                                                                                 \
    if (!(condition)) {                                                                \
      fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
      abort();                                                                         \
    }                                                                                  \
  } while (0)

// The path of the file named name in a private folder of this process,
// removed when the process exits. Every call names the same file. The two
// names are made before the clean-up is registered, so that they outlive it.
inline const std::string& fuzz_input_path(const char* name) {
  static std::string folder;
  static std::string file;
  static const bool made = [name] {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    folder = std::string(base) + "/planet_fuzz_XXXXXX";
    FUZZ_CHECK(mkdtemp(folder.data()) != nullptr);
    file = folder + "/" + name;
    atexit([] {
      unlink(file.c_str());
      rmdir(folder.c_str());
    });
    return true;
  }();
  (void)made;
  return file;
}

// Writes size bytes of data as the whole of that file.
inline void write_fuzz_input(const char* name, const uint8_t* data, size_t size) {
  FILE* file = fopen(fuzz_input_path(name).c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(fwrite(data, 1, size, file) == size);
  FUZZ_CHECK(fclose(file) == 0);
}
