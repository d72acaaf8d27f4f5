// The file module: nine thin operations over the system's handle-based file
// calls, each reporting through its result value and the module-wide
// file_error (0 after a call that succeeded, the system's errno after one that
// failed). The whole-or-nothing saver is common/save.h.
#pragma once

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
