// What the Windows file module and the Windows block saver share: file names
// turned into the wide form the system's file calls take, and the system's
// error codes turned into the errno values that file_error reports, so that
// the programs print the same reasons on every system.
//
// Names are in the program's code page, the one its command line arrives in.
// The programs' manifest makes that UTF-8, so a name in any writing system
// reaches the file system whole.
#pragma once

#include <windows.h>

#include <string>

// The wide form of name; false (with file_error EINVAL) when name is not
// valid text in the program's code page.
bool widen_name(const char* name, std::wstring* wide);

// The errno value for a system error code, EIO for one with no counterpart.
int errno_of(DWORD code);
