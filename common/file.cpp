#include "common/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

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

// The access byte of an open: its low two bits choose reading (0), writing
// (1) or both (2 and 3); the bits above them, sharing and inheritance, mean
// nothing here.
int access_flags(uint8_t mode) {
  switch (mode & 3) {
    case 0: return O_RDONLY;
    case 1: return O_WRONLY;
    default: return O_RDWR;
  }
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

uint16_t file_write(int handle, const void* buffer, uint16_t count) {
  return write_once(handle, buffer, count);
}

uint16_t file_read_far(int handle, void* buffer, uint16_t count) { return read_once(handle, buffer, count); }

uint16_t file_write_far(int handle, const void* buffer, uint16_t count) {
  return write_once(handle, buffer, count);
}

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
