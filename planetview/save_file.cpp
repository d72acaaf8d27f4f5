#include "planetview/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/file.h"

namespace {

constexpr size_t kBlockLimit = UINT16_MAX;

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
  return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t default_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The mode the new file takes: the target's own when it exists and may be
// written. Returns errno when the target may not be replaced, else 0.
int target_mode(const char* path, mode_t* mode) {
  *mode = default_mode();
  struct stat target;
  if (stat(path, &target) != 0)
    return errno == ENOENT ? 0 : errno;
  if (!S_ISREG(target.st_mode))
    return EISDIR;
  int probe = open(path, O_WRONLY | O_CLOEXEC);
  if (probe < 0)
    return errno;
  close(probe);
  *mode = target.st_mode & 07777;
  return 0;
}

int write_all(int handle, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t moved = write(handle, data + done, size - done);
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

// The large-file twin of save_block; returns 0 or the errno of the failure.
int save_large(const char* path, const std::vector<uint8_t>& data) {
  mode_t mode;
  if (int refused = target_mode(path, &mode))
    return refused;
  std::string temp = folder_of(path) + "/." + base_of(path) + ".XXXXXX";
  int handle = mkostemp(temp.data(), O_CLOEXEC);
  if (handle < 0)
    return errno;
  int failure = write_all(handle, data.data(), data.size());
  if (!failure && fchmod(handle, mode) < 0)
    failure = errno;
  if (!failure && fsync(handle) < 0)
    failure = errno;
  if (close(handle) < 0 && !failure)
    failure = errno;
  if (!failure && rename(temp.c_str(), path) < 0)
    failure = errno;
  if (failure)
    unlink(temp.c_str());
  return failure;
}

}  // namespace

bool save_file(const char* path, const std::vector<uint8_t>& data, std::string* error) {
  int failure = 0;
  if (data.size() <= kBlockLimit) {
    if (!save_block(path, data.data(), static_cast<uint16_t>(data.size())))
      failure = file_error ? file_error : EIO;
  } else {
    failure = save_large(path, data);
  }
  if (failure) {
    *error = std::string(path) + ": cannot write: " + strerror(failure);
    return false;
  }
  return true;
}
