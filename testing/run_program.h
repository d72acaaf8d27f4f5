// Runs a built program the way a user would: in a given folder, with
// argument words and a standard input, and keeps its exit status and what
// it wrote on each stream. The streams are files in a scratch folder of
// their own, so the folder the program runs in holds only what it made.
// A run may be made as an unprivileged user (through setpriv, for tests of
// permission bits, which stop nothing for root) or under a limit on the
// size of any file it writes, with SIGXFSZ ignored so that a write past the
// limit fails with EFBIG, as on a full disk, or under a limit on its address
// space, as "ulimit -v" sets one. Standard output may instead be
// a full device or a pipe whose reader is gone before the run starts, and
// standard input a pipe rather than a file.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/scratch.h"

constexpr int kSignalStatusBase = 128;
constexpr long kNoFileLimit = -1;
constexpr long kNoAddressLimit = -1;

// AddressSanitizer reserves terabytes of address space as its program
// starts, so a run under a limit on it cannot start at all.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressLimitWorks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressLimitWorks = false;
#else
constexpr bool kAddressLimitWorks = true;
#endif
#else
constexpr bool kAddressLimitWorks = true;
#endif

enum class OutputTarget {
  kCaptured,    // a file, read back into RunOutcome::out
  kFull,        // /dev/full: every write fails with ENOSPC
  kClosedPipe,  // a pipe nobody reads: every write fails with EPIPE or SIGPIPE
};

struct RunRequest {
  std::string program;  // a path, not looked up on PATH
  std::vector<std::string> args;
  std::string input;
  bool as_nobody = false;
  long file_limit = kNoFileLimit;  // bytes a process may write to one file
  OutputTarget output = OutputTarget::kCaptured;
  bool input_piped = false;              // input comes through a pipe that cannot seek
  long address_limit = kNoAddressLimit;  // bytes of address space, as "ulimit -v" sets it
};

struct RunOutcome {
  int status = -1;  // the exit status, or 128 + the signal that ended it; -1 when it could not start
  std::string out;
  std::string err;  // or why the run could not start
};

// A started program; wait for it, or kill it first.
class RunningProgram {
 public:
  RunningProgram(const RunRequest& request, const std::filesystem::path& folder);
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram();

  // Sends signal, by default one that cannot be caught.
  void kill_now(int signal = SIGKILL);
  RunOutcome wait();

 private:
  ScratchFolder io_;
  pid_t pid_ = -1;
  std::string failure_;
};

RunOutcome run_program(const RunRequest& request, const std::filesystem::path& folder);

// Words of a command line as one line for messages, an empty word as ''.
std::string spell_command(const std::vector<std::string>& words);

// Whether a run as_nobody can be made here: we need to be root and have
// setpriv; if not, *reason says why.
bool can_run_as_nobody(std::string* reason);
