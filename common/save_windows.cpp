#include <cerrno>
#include <cstdint>
#include <string>

#include "common/file_windows.h"
#include "common/save.h"

namespace {

constexpr int kNameAttempts = 100;
constexpr DWORD kLargestWrite = 1 << 20;

enum class Target { kMissing, kFile, kStream };

// An existing target is replaced only when it is a plain file that may be
// written. The attribute is checked here, not left to the system: Wine run
// as root lets a read-only file be replaced, and a rename would slip past it
// on some file systems. A folder, a link or a file that another program
// holds shut is refused. A device (NUL, CON) or a pipe cannot be replaced:
// it is opened, for the block to be written straight through, in *stream.
// The verdict is the opened handle's, not the name's: the name is opened
// itself (a link is not followed), and what that handle is decides, so that
// a file put in the name's place after the first look is never written
// through nor replaced unchecked. Returns 0 with what the target is in
// *kind, or the errno of the refusal.
int check_target(const std::wstring& name, Target* kind, HANDLE* stream) {
  *kind = Target::kFile;
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
      return errno_of(code);
    // A device may have no attributes to read; the open below finds it.
    *kind = Target::kMissing;
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    return EISDIR;
  } else if (attributes & FILE_ATTRIBUTE_READONLY) {
    return EACCES;
  } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    return EPERM;
  }
  HANDLE probe =
      CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    if (*kind == Target::kMissing && (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND))
      return 0;
    return errno_of(code);
  }
  DWORD type = GetFileType(probe);
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
    *kind = Target::kStream;
    *stream = probe;
    return 0;
  }
  int refused = 0;
  BY_HANDLE_FILE_INFORMATION info;
  if (type != FILE_TYPE_DISK)
    refused = EPERM;
  else if (!GetFileInformationByHandle(probe, &info))
    refused = errno_of(GetLastError());
  else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    refused = EISDIR;
  else if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
    refused = EACCES;
  else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
    refused = EPERM;
  CloseHandle(probe);
  *kind = Target::kFile;
  return refused;
}

// "DIR\.NAME.": the start of the temporary file's name, in the target's own
// folder so that the rename stays on one volume.
std::wstring temp_stem(const std::wstring& name) {
  size_t base = name.find_last_of(L"\\/");
  if (base == std::wstring::npos)
    base = name.size() >= 2 && name[1] == L':' ? 2 : 0;
  else
    ++base;
  return name.substr(0, base) + L"." + name.substr(base) + L"." + std::to_wstring(GetCurrentProcessId()) +
         L"-";
}

bool mark_for_deletion(HANDLE file, bool on) {
  FILE_DISPOSITION_INFO disposition;
  disposition.DeleteFile = on;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// Writes the whole block, going on after a short write: the saver promises
// the whole file, not what one call happened to move. Returns 0 or the errno.
int write_all(HANDLE file, const uint8_t* data, size_t length) {
  size_t done = 0;
  while (done < length) {
    DWORD want = length - done < kLargestWrite ? static_cast<DWORD>(length - done) : kLargestWrite;
    DWORD moved = 0;
    if (!WriteFile(file, data + done, want, &moved, nullptr))
      return errno_of(GetLastError());
    if (moved == 0)
      return ENOSPC;
    done += moved;
  }
  return 0;
}

// Creates a new temporary file beside the target and fills it with the
// block, flushed to the disk. While it is written the system holds it for
// deletion, so that a run killed half way leaves nothing behind; the mark is
// lifted only once the block is complete. (A kill in the instant between the
// creation and the mark, or between lifting the mark and the move, leaves the
// temporary file: the system offers no file that is nameless until it is
// complete.) Returns 0 with the name in *temp, or the errno of a failure,
// with nothing left behind.
int write_temp(const std::wstring& name, const uint8_t* data, size_t length, std::wstring* temp) {
  std::wstring stem = temp_stem(name);
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < kNameAttempts && file == INVALID_HANDLE_VALUE; ++attempt) {
    *temp = stem + std::to_wstring(attempt);
    file = CreateFileW(temp->c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
      break;
  }
  if (file == INVALID_HANDLE_VALUE)
    return errno_of(GetLastError());
  bool held = mark_for_deletion(file, true);
  int failure = write_all(file, data, length);
  if (!failure && !FlushFileBuffers(file))
    failure = errno_of(GetLastError());
  if (!failure && held) {
    if (mark_for_deletion(file, false))
      held = false;
    else
      failure = errno_of(GetLastError());
  }
  if (!CloseHandle(file) && !failure)
    failure = errno_of(GetLastError());
  if (failure && !held)
    DeleteFileW(temp->c_str());
  return failure;
}

}  // namespace

int save_block(const char* name, const void* buffer, uint16_t length) {
  return save_whole_file(name, buffer, length);
}

int save_whole_file(const char* name, const void* buffer, size_t length) {
  file_error = 0;
  std::wstring wide;
  if (!widen_name(name, &wide))
    return 0;
  Target kind = Target::kMissing;
  HANDLE stream = INVALID_HANDLE_VALUE;
  if (int refused = check_target(wide, &kind, &stream)) {
    file_error = refused;
    return 0;
  }
  const uint8_t* data = static_cast<const uint8_t*>(buffer);
  if (kind == Target::kStream) {
    int failure = write_all(stream, data, length);
    if (!CloseHandle(stream) && !failure)
      failure = errno_of(GetLastError());
    file_error = failure;
    return failure ? 0 : 1;
  }
  std::wstring temp;
  int failure = write_temp(wide, data, length, &temp);
  if (!failure &&
      !MoveFileExW(temp.c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    failure = errno_of(GetLastError());
    DeleteFileW(temp.c_str());
  }
  if (failure) {
    file_error = failure;
    return 0;
  }
  return 1;
}
