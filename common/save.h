// The whole-or-nothing saver: writes one block as the whole new content of a
// named file, so that a failed or interrupted run never leaves a damaged or
// half-written file behind. It reports through its result and file_error
// (common/file.h): 0 after a save that succeeded, otherwise the system's
// errno or one of the saver's own reasons below; save_reason words either.
//
// A plain file is replaced whole: the block goes into a temporary file in the
// target's own folder, which is renamed over the target only once it is
// complete and synced; the folder is held open from the first look into it
// to the rename. A run killed before the rename may leave that temporary
// file, ".NAME.XXXXXX"; the next save of the name removes such files, only
// the user's own of the name's pattern that no live save holds locked. The
// new file keeps the old one's mode and, where the user may set them, its
// owner and group. An old file that the user may not write is refused and
// left as it was. Other names of a file with several
// hard links keep the old content: the target becomes a new file.
//
// A symbolic link (or chain of links) is kept: the saver replaces the file
// it finally names, in that file's folder, and follows a link only where the
// system would follow it (not, where the system protects them, a link in a
// sticky world-writable folder owned by neither the user nor the folder's
// owner). A dangling link is followed to where it points when that folder
// exists.
//
// A character device or a FIFO cannot be replaced, so it is written straight
// through (a FIFO after waiting a little while for a reader): the very one
// the saver's look at the name found, opened through that look, so that a
// file that takes the name meanwhile is never written over. A folder is
// refused, and so are block devices and sockets; a target that keeps
// changing under the saver is refused with EAGAIN.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/file.h"

// The saver's own reasons in file_error, beside the system's errno values.
constexpr int kSaveNoReader = -1;     // a FIFO that nothing opened for reading in time
constexpr int kSaveBlockDevice = -2;  // a block device as the target
constexpr int kSaveSocket = -3;       // a socket as the target

// Writes length bytes of buffer as the whole content of the file name.
// Returns 1 once the file holds exactly the block, 0 (with file_error set)
// when it could not be written; the target is then as it was before.
int save_block(const char* name, const void* buffer, uint16_t length);

// save_block for a block of any size, for the pictures of the preview tool.
int save_whole_file(const char* name, const void* buffer, size_t length);

// The words for a reason the saver left in file_error.
inline const char* save_reason(int error) {
  switch (error) {
    case kSaveNoReader: return "no process opened the FIFO for reading";
    case kSaveBlockDevice: return "is a block device, which is not written over";
    case kSaveSocket: return "is a socket";
  }
  return strerror(error);
}
