// The system calls under the POSIX saver, as a table of its own, so that its
// tests can make any one of them fail, move fewer bytes or stop, and drive
// the paths that ordinary runs never take: a file system that refuses a
// nameless temporary file, a full disk, a failed rename or sync, an
// interrupt half way. Programs never change it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

struct SaveSystem {
  int (*open)(const char* name, int flags, mode_t mode);
  int (*openat)(int folder, const char* name, int flags, mode_t mode);
  ssize_t (*write)(int handle, const void* data, size_t length);
  int (*fsync)(int handle);
  int (*close)(int handle);
  int (*fchown)(int handle, uid_t owner, gid_t group);
  int (*fchmod)(int handle, mode_t mode);
  int (*linkat)(int from_folder, const char* from, int to_folder, const char* to, int flags);
  int (*renameat)(int from_folder, const char* from, int to_folder, const char* to);
  int (*unlinkat)(int folder, const char* name, int flags);
  // Whether the system protects links in sticky world-writable folders.
  bool (*links_protected)();
  int reader_wait_ms;  // how long a FIFO may wait for its reader
};

// The table the saver calls through; tests change entries and restore them.
SaveSystem& save_system();

// The table of the real calls.
SaveSystem real_save_system();
