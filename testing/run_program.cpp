/*
 * Starts a program in a child process and collects its status and output. The constructor does the
 * whole start: it writes the input file, opens the three streams, forks, and feeds a piped input;
 * a failure in the parent is kept in failure_ and leaves pid_ at -1. wait() reaps the child, turns
 * its raw status into one number and reads the output files back, so it has to run while io_ still
 * exists. A pid_ above 0 means a child not yet waited for, and kill_now, wait and the destructor
 * act on it only then.
 */
#include "testing/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSetpriv = "/usr/bin/setpriv";
constexpr const char* kNobodyId = "65534";
constexpr int kCannotEnterStatus = 126;
constexpr int kCannotExecStatus = 127;
constexpr mode_t kCaptureMode = 0666;

std::vector<std::string> command_words(const RunRequest& request) {
  std::vector<std::string> words;
  if (request.as_nobody) {
    // What follows "--" is the program's own command line, so setpriv does not read its options.
    words = {kSetpriv, std::string("--reuid=") + kNobodyId, std::string("--regid=") + kNobodyId,
             "--clear-groups", "--"};
  }
  words.push_back(request.program);
  words.insert(words.end(), request.args.begin(), request.args.end());
  return words;
}

}  // namespace

RunningProgram::RunningProgram(const RunRequest& request, const fs::path& folder) {
  if (!write_whole(io_.root() / "in", request.input)) {
    failure_ = "cannot write the standard input file";
    return;
  }
  std::vector<std::string> words = command_words(request);
  std::vector<char*> argv;
  // The pointers lead into words, which must neither grow nor go before execv.
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);

  // A write to a pipe whose reader is gone must come back as EPIPE here;
  // the child gets the default back, so that each program shows its own.
  signal(SIGPIPE, SIG_IGN);
  int in = -1, feed = -1;
  if (request.input_piped) {
    int ends[2];
    // Close-on-exec matters for feed: a child that kept the writing end of its own input would
    // never see that input end.
    if (pipe2(ends, O_CLOEXEC) == 0) {
      in = ends[0];
      feed = ends[1];
    }
  } else {
    in = open((io_.root() / "in").c_str(), O_RDONLY | O_CLOEXEC);
  }
  int out = -1;
  switch (request.output) {
    case OutputTarget::kCaptured:
      out = open((io_.root() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kCaptureMode);
      break;
    case OutputTarget::kFull: out = open("/dev/full", O_WRONLY | O_CLOEXEC); break;
    case OutputTarget::kClosedPipe: {
      int ends[2];
      if (pipe2(ends, O_CLOEXEC) == 0) {
        close(ends[0]);
        out = ends[1];
      }
      break;
    }
  }
  int err = open((io_.root() / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kCaptureMode);
  if (in >= 0 && out >= 0 && err >= 0) {
    pid_ = fork();
    if (pid_ == 0) {
      // A child that cannot go on leaves through _exit, since returning would run destructors and
      // remove scratch folders the parent still uses.
      if (chdir(folder.c_str()) != 0)
        _exit(kCannotEnterStatus);
      signal(SIGPIPE, SIG_DFL);
      dup2(in, STDIN_FILENO);
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      // Limits and ignored signals survive execv, so they are set before it and hold for setpriv
      // as well.
      if (request.file_limit != kNoFileLimit) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {static_cast<rlim_t>(request.file_limit),
                               static_cast<rlim_t>(request.file_limit)};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      if (request.address_limit != kNoAddressLimit) {
        struct rlimit limit = {static_cast<rlim_t>(request.address_limit),
                               static_cast<rlim_t>(request.address_limit)};
        setrlimit(RLIMIT_AS, &limit);
      }
      execv(argv[0], argv.data());
      _exit(kCannotExecStatus);
    }
    if (pid_ < 0)
      failure_ = std::string("cannot fork: ") + strerror(errno);
  } else {
    failure_ = std::string("cannot open the stream files: ") + strerror(errno);
  }
  for (int handle : {in, out, err}) {
    if (handle >= 0)
      close(handle);
  }
  if (feed >= 0) {
    // The program may stop reading early; what it leaves unread is its own.
    const std::string& input = request.input;
    size_t done = 0;
    while (pid_ > 0 && done < input.size()) {
      ssize_t moved = write(feed, input.data() + done, input.size() - done);
      if (moved <= 0 && errno != EINTR)
        break;
      if (moved > 0)
        done += static_cast<size_t>(moved);
    }
    close(feed);
  }
}

RunningProgram::~RunningProgram() {
  // A run nobody waited for must not outlive its test.
  if (pid_ > 0) {
    kill_now();
    wait();
  }
}

void RunningProgram::kill_now(int signal) {
  if (pid_ > 0)
    kill(pid_, signal);
}

RunOutcome RunningProgram::wait() {
  RunOutcome outcome;
  if (pid_ <= 0) {
    outcome.err = failure_;
    return outcome;
  }
  int raw = 0;
  while (waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
  }
  // Clearing pid_ keeps a later kill_now or the destructor from signalling a process id that may
  // belong to another process by then.
  pid_ = -1;
  // A run ended by signal 9 gives 128 + 9 = 137.
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : kSignalStatusBase + WTERMSIG(raw);
  outcome.out = read_whole(io_.root() / "out");
  outcome.err = read_whole(io_.root() / "err");
  return outcome;
}

RunOutcome run_program(const RunRequest& request, const fs::path& folder) {
  return RunningProgram(request, folder).wait();
}

std::string spell_command(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty())
      line += ' ';
    line += word.empty() ? "''" : word;
  }
  return line;
}

bool can_run_as_nobody(std::string* reason) {
  if (geteuid() != 0) {
    *reason = "not root, so there is no other user to switch to";
    return false;
  }
  if (access(kSetpriv, X_OK) != 0) {
    *reason = std::string(kSetpriv) + " is not available";
    return false;
  }
  return true;
}
