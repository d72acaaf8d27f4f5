// The file module: nine thin operations over the system's handle-based file
// calls, each reporting through its result value and the module-wide
// file_error (0 after a call that succeeded, the system's errno after one that
// failed), and save_block, which writes one block as a whole new file.
//
// save_block never leaves a damaged file behind: it writes the block to a
// temporary file in the target's folder, one without a name where the file
// system allows, and renames it over the target only after a complete write,
// sync and close. An existing target that may not be written (read-only, a
// folder, anything but a plain file) is refused and left as it was.
#pragma once

#include <cstddef>
#include <cstdint>

extern int file_error;

// Open modes.
constexpr uint8_t kOpenRead = 0;       // an existing file, read only
constexpr uint8_t kOpenCreate = 1;     // create or truncate, read and write
constexpr uint8_t kOpenReadWrite = 2;  // an existing file, read and write; created when missing

// Seek origins.
constexpr uint8_t kSeekStart = 0;
constexpr uint8_t kSeekCurrent = 1;
constexpr uint8_t kSeekEnd = 2;

// Each returns -1 (handles, positions) or 0 (counts) on failure, with the
// reason in file_error. A transfer is one system call and may move fewer
// bytes than asked; 0 with file_error 0 is the end of the file.
int file_open(const char* name, uint8_t mode);
int file_close(int handle);
uint16_t file_read(int handle, void* buffer, uint16_t count);
uint16_t file_write(int handle, const void* buffer, uint16_t count);
uint16_t file_read_far(int handle, void* buffer, uint16_t count);
uint16_t file_write_far(int handle, const void* buffer, uint16_t count);
int32_t file_seek(int handle, int32_t offset, uint8_t origin);
int32_t file_seek_zero(int handle);
int32_t file_length(int handle);

// Writes length bytes of buffer as the whole content of the file name.
// Returns 1 once the file holds exactly the block, 0 (with file_error set)
// when it could not be written; the target is then as it was before.
int save_block(const char* name, const void* buffer, uint16_t length);

// save_block for a block of any size, for the pictures of the preview tool.
int save_whole_file(const char* name, const void* buffer, size_t length);
