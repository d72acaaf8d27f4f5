#include "common/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int file_error = 0;

namespace {

int create_file(const char* name) {
  int handle = open(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (handle < 0)
    file_error = errno;
  return handle;
}

uint16_t read_once(int handle, void* buffer, uint16_t count) {
  file_error = 0;
  ssize_t moved = read(handle, buffer, count);
  if (moved < 0) {
    file_error = errno;
    return 0;
  }
  return static_cast<uint16_t>(moved);
}

uint16_t write_once(int handle, const void* buffer, uint16_t count) {
  file_error = 0;
  ssize_t moved = write(handle, buffer, count);
  if (moved < 0) {
    file_error = errno;
    return 0;
  }
  return static_cast<uint16_t>(moved);
}

// Positions are 32-bit: a position past 2 GiB fails as too large rather than
// wrapping into a negative result that would read as a failure anyway.
int32_t seek_once(int handle, int32_t offset, int whence) {
  off_t position = lseek(handle, offset, whence);
  if (position < 0) {
    file_error = errno;
    return -1;
  }
  if (position > INT32_MAX) {
    file_error = EOVERFLOW;
    return -1;
  }
  return static_cast<int32_t>(position);
}

int whence_of(uint8_t origin) {
  switch (origin) {
    case kSeekStart: return SEEK_SET;
    case kSeekCurrent: return SEEK_CUR;
    case kSeekEnd: return SEEK_END;
  }
  return -1;
}

// The access byte of an open: the low two bits choose reading, writing or
// both as the old system did; sharing and inheritance bits mean nothing here.
int access_flags(uint8_t mode) {
  switch (mode & 3) {
    case 0: return O_RDONLY;
    case 1: return O_WRONLY;
    default: return O_RDWR;
  }
}

// Writes the whole block, going on after a short write: the saver promises
// the whole file, not what one call happened to move. Returns 0 or the errno.
int write_all(int handle, const uint8_t* data, size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t moved = write(handle, data + done, length - done);
    if (moved < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    if (moved == 0)
      return ENOSPC;
    done += static_cast<size_t>(moved);
  }
  return 0;
}

// What a plain create would give a new file: the temporary file starts
// private, and takes the target's own mode (or this) before it is renamed.
mode_t default_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

std::string folder_of(const char* name) {
  const char* slash = strrchr(name, '/');
  if (!slash)
    return ".";
  if (slash == name)
    return "/";
  return std::string(name, slash - name);
}

// Fills a new file with the block and makes it last, in the mode the target
// is to have. Returns 0 or the errno of the failure.
int fill_file(int handle, const uint8_t* data, size_t length, mode_t mode) {
  int failure = write_all(handle, data, length);
  if (!failure && fchmod(handle, mode) < 0)
    failure = errno;
  if (!failure && fsync(handle) < 0)
    failure = errno;
  return failure;
}

constexpr int kNoUnnamedFiles = -1;  // the folder cannot hold a file without a name
constexpr int kNameAttempts = 100;

// Writes the block into a file of the folder that has no name until it is
// complete, so that a run killed half way leaves nothing behind, then links
// it under a hidden name that starts with *temp, for the rename. Returns 0
// with the name in *temp, the errno of a failure (nothing is left behind
// then), or kNoUnnamedFiles.
int write_unnamed(const std::string& folder, const uint8_t* data, size_t length, mode_t mode,
                  std::string* temp) {
  int handle = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (handle < 0)
    return kNoUnnamedFiles;
  int failure = fill_file(handle, data, length, mode);
  if (!failure) {
    // Linked through the descriptor's name in /proc: the plain form of
    // linkat needs a privilege the user may lack.
    std::string self = "/proc/self/fd/" + std::to_string(handle);
    std::string stem = *temp + std::to_string(getpid()) + "-";
    failure = kNoUnnamedFiles;
    for (int attempt = 0; attempt < kNameAttempts && failure == kNoUnnamedFiles; ++attempt) {
      *temp = stem + std::to_string(attempt);
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp->c_str(), AT_SYMLINK_FOLLOW) == 0)
        failure = 0;
      else if (errno != EEXIST)
        break;
    }
  }
  if (close(handle) < 0 && failure == 0) {
    failure = errno;
    unlink(temp->c_str());
  }
  return failure;
}

// The same where files have names from the start: a hidden temporary file
// beside the target, removed again on failure.
int write_named(const uint8_t* data, size_t length, mode_t mode, std::string* temp) {
  *temp += "XXXXXX";
  int handle = mkostemp(temp->data(), O_CLOEXEC);
  if (handle < 0)
    return errno;
  int failure = fill_file(handle, data, length, mode);
  if (close(handle) < 0 && !failure)
    failure = errno;
  if (failure)
    unlink(temp->c_str());
  return failure;
}

// An existing target is replaced only when it is a plain file that may be
// written: the rename would otherwise slip past its permission bits, or put a
// plain file in place of a device or a pipe. The probe does not block on a
// pipe. Returns 0, with the target's mode in *mode, or the errno of the refusal.
int check_target(const char* name, mode_t* mode) {
  struct stat target;
  if (stat(name, &target) != 0)
    return errno == ENOENT ? 0 : errno;
  if (S_ISDIR(target.st_mode))
    return EISDIR;
  if (!S_ISREG(target.st_mode))
    return EPERM;
  int probe = open(name, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (probe < 0)
    return errno;
  close(probe);
  *mode = target.st_mode & 07777;
  return 0;
}

}  // namespace

int file_open(const char* name, uint8_t mode) {
  file_error = 0;
  if (mode == kOpenCreate)
    return create_file(name);
  int handle = open(name, access_flags(mode) | O_CLOEXEC);
  if (handle >= 0)
    return handle;
  if (mode == kOpenReadWrite) {
    file_error = 0;
    return create_file(name);
  }
  file_error = errno;
  return -1;
}

int file_close(int handle) {
  file_error = 0;
  if (close(handle) < 0) {
    file_error = errno;
    return -1;
  }
  return 0;
}

uint16_t file_read(int handle, void* buffer, uint16_t count) { return read_once(handle, buffer, count); }

uint16_t file_write(int handle, const void* buffer, uint16_t count) { return write_once(handle, buffer, count); }

uint16_t file_read_far(int handle, void* buffer, uint16_t count) { return read_once(handle, buffer, count); }

uint16_t file_write_far(int handle, const void* buffer, uint16_t count) { return write_once(handle, buffer, count); }

int32_t file_seek(int handle, int32_t offset, uint8_t origin) {
  file_error = 0;
  int whence = whence_of(origin);
  if (whence < 0) {
    file_error = EINVAL;
    return -1;
  }
  return seek_once(handle, offset, whence);
}

// Counts from the current position, so that it tells where the file stands
// without moving it.
int32_t file_seek_zero(int handle) { return file_seek(handle, 0, kSeekCurrent); }

int32_t file_length(int handle) {
  file_error = 0;
  int32_t position = seek_once(handle, 0, SEEK_CUR);
  if (position < 0)
    return -1;
  int32_t size = seek_once(handle, 0, SEEK_END);
  if (size < 0)
    return -1;
  if (seek_once(handle, position, SEEK_SET) < 0)
    return -1;
  return size;
}

int save_block(const char* name, const void* buffer, uint16_t length) {
  return save_whole_file(name, buffer, length);
}

int save_whole_file(const char* name, const void* buffer, size_t length) {
  file_error = 0;
  mode_t mode = default_mode();
  if (int refused = check_target(name, &mode)) {
    file_error = refused;
    return 0;
  }
  const uint8_t* data = static_cast<const uint8_t*>(buffer);
  const char* base = strrchr(name, '/');
  std::string folder = folder_of(name);
  std::string temp = folder + "/." + (base ? base + 1 : name) + ".";
  int failure = write_unnamed(folder, data, length, mode, &temp);
  if (failure == kNoUnnamedFiles)
    failure = write_named(data, length, mode, &temp);
  if (!failure && rename(temp.c_str(), name) < 0) {
    failure = errno;
    unlink(temp.c_str());
  }
  if (failure) {
    file_error = failure;
    return 0;
  }
  return 1;
}
