#include "common/file.h"

#include <cerrno>
#include <cstdint>

#include "common/file_windows.h"

int file_error = 0;

namespace {

// Handles are numbered from 5, as on DOS, where 0..4 are the standard
// devices: no handle a program gets can be taken for one of its streams.
constexpr int kFirstHandle = 5;
constexpr int kHandleSlots = 32;

HANDLE open_files[kHandleSlots];

int take_slot(HANDLE file) {
  for (int slot = 0; slot < kHandleSlots; ++slot) {
    if (!open_files[slot]) {
      open_files[slot] = file;
      return slot + kFirstHandle;
    }
  }
  CloseHandle(file);
  file_error = EMFILE;
  return -1;
}

HANDLE handle_of(int handle) {
  int slot = handle - kFirstHandle;
  if (slot < 0 || slot >= kHandleSlots || !open_files[slot]) {
    file_error = EBADF;
    return nullptr;
  }
  return open_files[slot];
}

// The access byte of an open: the low two bits choose reading, writing or
// both; sharing and inheritance bits mean nothing here. Other programs may
// read, write and replace the file meanwhile, as they may on POSIX systems.
DWORD access_of(uint8_t mode) {
  switch (mode & 3) {
    case 0: return GENERIC_READ;
    case 1: return GENERIC_WRITE;
    default: return GENERIC_READ | GENERIC_WRITE;
  }
}

int open_with(const char* name, DWORD access, DWORD disposition) {
  std::wstring wide;
  if (!widen_name(name, &wide))
    return -1;
  HANDLE file = CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    file_error = errno_of(GetLastError());
    return -1;
  }
  return take_slot(file);
}

uint16_t read_once(int handle, void* buffer, uint16_t count) {
  file_error = 0;
  HANDLE file = handle_of(handle);
  DWORD moved = 0;
  if (!file)
    return 0;
  if (!ReadFile(file, buffer, count, &moved, nullptr)) {
    file_error = errno_of(GetLastError());
    return 0;
  }
  return static_cast<uint16_t>(moved);
}

uint16_t write_once(int handle, const void* buffer, uint16_t count) {
  file_error = 0;
  HANDLE file = handle_of(handle);
  DWORD moved = 0;
  if (!file)
    return 0;
  if (!WriteFile(file, buffer, count, &moved, nullptr)) {
    file_error = errno_of(GetLastError());
    return 0;
  }
  return static_cast<uint16_t>(moved);
}

// Positions are 32-bit: a position past 2 GiB fails as too large rather than
// wrapping into a negative result that would read as a failure anyway.
int32_t seek_once(HANDLE file, int32_t offset, DWORD method) {
  LARGE_INTEGER distance;
  LARGE_INTEGER position;
  distance.QuadPart = offset;
  if (!SetFilePointerEx(file, distance, &position, method)) {
    file_error = errno_of(GetLastError());
    return -1;
  }
  if (position.QuadPart > INT32_MAX) {
    file_error = EOVERFLOW;
    return -1;
  }
  return static_cast<int32_t>(position.QuadPart);
}

}  // namespace

bool widen_name(const char* name, std::wstring* wide) {
  int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
  if (length <= 0) {
    file_error = EINVAL;
    return false;
  }
  wide->resize(static_cast<size_t>(length));
  MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name, -1, wide->data(), length);
  wide->resize(static_cast<size_t>(length) - 1);
  return true;
}

int errno_of(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_INVALID_NAME:
    case ERROR_NEGATIVE_SEEK:
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
  }
  return EIO;
}

int file_open(const char* name, uint8_t mode) {
  file_error = 0;
  if (mode == kOpenCreate)
    return open_with(name, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
  int handle = open_with(name, access_of(mode), OPEN_EXISTING);
  if (handle >= 0 || mode != kOpenReadWrite || file_error != ENOENT)
    return handle;
  file_error = 0;
  return open_with(name, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
}

int file_close(int handle) {
  file_error = 0;
  HANDLE file = handle_of(handle);
  if (!file)
    return -1;
  open_files[handle - kFirstHandle] = nullptr;
  if (!CloseHandle(file)) {
    file_error = errno_of(GetLastError());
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
  HANDLE file = handle_of(handle);
  if (!file)
    return -1;
  switch (origin) {
    case kSeekStart: return seek_once(file, offset, FILE_BEGIN);
    case kSeekCurrent: return seek_once(file, offset, FILE_CURRENT);
    case kSeekEnd: return seek_once(file, offset, FILE_END);
  }
  file_error = EINVAL;
  return -1;
}

// Counts from the current position, so that it tells where the file stands
// without moving it.
int32_t file_seek_zero(int handle) { return file_seek(handle, 0, kSeekCurrent); }

int32_t file_length(int handle) {
  file_error = 0;
  HANDLE file = handle_of(handle);
  LARGE_INTEGER size;
  if (!file)
    return -1;
  if (!GetFileSizeEx(file, &size)) {
    file_error = errno_of(GetLastError());
    return -1;
  }
  if (size.QuadPart > INT32_MAX) {
    file_error = EOVERFLOW;
    return -1;
  }
  return static_cast<int32_t>(size.QuadPart);
}
