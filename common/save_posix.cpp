#include "common/save.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include "common/save_system.h"

namespace {

int call_open(const char* name, int flags, mode_t mode) { return open(name, flags, mode); }
int call_openat(int folder, const char* name, int flags, mode_t mode) { return openat(folder, name, flags, mode); }

// Unreadable means protected: refusing a link the system would follow is the
// smaller harm.
bool read_links_protected() {
  FILE* setting = fopen("/proc/sys/fs/protected_symlinks", "re");
  if (!setting)
    return true;
  int value = 1;
  if (fscanf(setting, "%d", &value) != 1)
    value = 1;
  fclose(setting);
  return value != 0;
}

SaveSystem& table() {
  static SaveSystem calls = real_save_system();
  return calls;
}

constexpr int kMostLinks = 40;  // the system's own limit on a chain of links
constexpr int kNameAttempts = 100;
constexpr int kNoNamelessFiles = -100;  // the folder cannot hold a file without a name
constexpr int kSuffixLength = 6;
constexpr int kReaderPollMs = 10;

// The one temporary name that exists between its creation and its rename or
// removal, for the interrupt handler to remove. It is set and cleared with
// the interrupts blocked, so the handler never sees half of it.
int pending_folder = -1;
char pending_name[NAME_MAX + 1];
volatile sig_atomic_t pending = 0;
volatile sig_atomic_t interrupted = 0;

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kInterruptCount = sizeof kInterrupts / sizeof kInterrupts[0];
struct sigaction previous_actions[kInterruptCount];
bool caught[kInterruptCount];

void remove_pending_and_die(int signal) {
  if (pending) {
    unlinkat(pending_folder, pending_name, 0);
    pending = 0;
  }
  interrupted = 1;
  // Raised again under the disposition the program had, to end it as the
  // signal would have; it is delivered once this handler returns.
  for (int i = 0; i < kInterruptCount; ++i) {
    if (kInterrupts[i] == signal)
      sigaction(signal, &previous_actions[i], nullptr);
  }
  raise(signal);
}

sigset_t interrupt_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kInterrupts)
    sigaddset(&set, signal);
  return set;
}

// While a save is under way an interrupt first removes its temporary file.
// Signals the program ignores stay ignored.
class InterruptGuard {
 public:
  InterruptGuard() {
    interrupted = 0;
    struct sigaction action = {};
    action.sa_handler = remove_pending_and_die;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kInterruptCount; ++i) {
      caught[i] = sigaction(kInterrupts[i], nullptr, &previous_actions[i]) == 0 &&
                  previous_actions[i].sa_handler != SIG_IGN;
      if (caught[i])
        sigaction(kInterrupts[i], &action, nullptr);
    }
  }
  ~InterruptGuard() {
    for (int i = 0; i < kInterruptCount; ++i) {
      if (caught[i])
        sigaction(kInterrupts[i], &previous_actions[i], nullptr);
    }
  }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
};

class InterruptsBlocked {
 public:
  InterruptsBlocked() {
    sigset_t set = interrupt_set();
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~InterruptsBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  InterruptsBlocked(const InterruptsBlocked&) = delete;
  InterruptsBlocked& operator=(const InterruptsBlocked&) = delete;

 private:
  sigset_t old_;
};

// Call with the interrupts blocked.
void hold_pending(int folder, const std::string& name) {
  pending_folder = folder;
  snprintf(pending_name, sizeof pending_name, "%s", name.c_str());
  pending = 1;
}

void remove_pending() {
  InterruptsBlocked blocked;
  if (pending)
    table().unlinkat(pending_folder, pending_name, 0);
  pending = 0;
}

// Writes the whole block, going on after a short write: the saver promises
// the whole file, not what one call happened to move. Returns 0 or the errno.
int write_all(int handle, const uint8_t* data, size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t moved = table().write(handle, data + done, length - done);
    if (moved < 0) {
      if (errno == EINTR && !interrupted)
        continue;
      return errno;
    }
    if (moved == 0)
      return ENOSPC;
    done += static_cast<size_t>(moved);
  }
  return 0;
}

// What a plain create would give a new file.
mode_t default_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

void split_name(const std::string& name, std::string* folder, std::string* base) {
  size_t slash = name.rfind('/');
  if (slash == std::string::npos) {
    *folder = ".";
    *base = name;
  } else {
    *folder = slash == 0 ? "/" : name.substr(0, slash);
    *base = name.substr(slash + 1);
  }
}

// The system's rule for following a link: where links are protected, one in
// a sticky world-writable folder is followed only by its owner, or when it
// belongs to the folder's owner.
int check_follow(const std::string& folder, const struct stat& link) {
  if (!table().links_protected() || link.st_uid == geteuid())
    return 0;
  struct stat holder;
  if (stat(folder.c_str(), &holder) != 0)
    return errno;
  if ((holder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH) || holder.st_uid == link.st_uid)
    return 0;
  return EACCES;
}

int read_link(const std::string& name, std::string* body) {
  char buffer[PATH_MAX];
  ssize_t length = readlink(name.c_str(), buffer, sizeof buffer);
  if (length < 0)
    return errno;
  if (length == 0)
    return ENOENT;
  if (static_cast<size_t>(length) == sizeof buffer)
    return ENAMETOOLONG;
  body->assign(buffer, static_cast<size_t>(length));
  return 0;
}

// Where a plain file is to be replaced: the folder and name that the target,
// or the chain of links it starts, finally names.
struct Place {
  std::string folder;
  std::string base;
  bool exists = false;
  struct stat old = {};
};

int find_place(const char* name, Place* place) {
  std::string path = name;
  if (path.empty())
    return ENOENT;
  for (int links = 0;; ++links) {
    split_name(path, &place->folder, &place->base);
    if (place->base.empty() || place->base == "." || place->base == "..")
      return EISDIR;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
      return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(info.st_mode)) {
      place->exists = true;
      place->old = info;
      // The stat of the whole name found a plain file; anything else now
      // means the chain changed under the saver.
      return S_ISREG(info.st_mode) ? 0 : EAGAIN;
    }
    if (links == kMostLinks)
      return ELOOP;
    if (int refused = check_follow(place->folder, info))
      return refused;
    std::string body;
    if (int failure = read_link(path, &body))
      return failure;
    path = body[0] == '/' ? body : place->folder + "/" + body;
  }
}

// A hidden name beside the target, ".NAME.XXXXXX", with NAME cut short
// enough for the folder's longest name, at a character's first byte.
std::string make_temp_name(const std::string& base, size_t longest) {
  static unsigned counter = 0;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  unsigned long long mix = (static_cast<unsigned long long>(getpid()) << 32) ^
                           static_cast<unsigned long long>(now.tv_nsec) ^ (++counter * 0x9E3779B97F4A7C15ull);
  static const char kDigits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix;
  for (int i = 0; i < kSuffixLength; ++i) {
    mix = mix * 6364136223846793005ull + 1442695040888963407ull;
    suffix += kDigits[(mix >> 33) % (sizeof kDigits - 1)];
  }
  size_t room = longest - 2 - suffix.size();
  size_t keep = base.size() < room ? base.size() : room;
  while (keep > 0 && keep < base.size() && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80)
    --keep;
  return "." + base.substr(0, keep) + "." + suffix;
}

size_t longest_name(int folder) {
  long longest = fpathconf(folder, _PC_NAME_MAX);
  return longest < 16 || longest > NAME_MAX ? NAME_MAX : static_cast<size_t>(longest);
}

struct Content {
  const uint8_t* data;
  size_t length;
  mode_t mode;
  bool keep_owner;
  uid_t owner;
  gid_t group;
};

// Fills a new file with the block and makes it last, with the owner, group
// and mode the target is to have. Returns 0 or the errno of the failure.
int fill_file(int handle, const Content& content) {
  if (int failure = write_all(handle, content.data, content.length))
    return failure;
  // Where the user may not give the file away, the group alone may still be
  // kept; where neither is allowed the file is the user's, as any new file.
  // The owner comes before the mode, which a change of owner may clear.
  if (content.keep_owner && table().fchown(handle, content.owner, content.group) != 0)
    table().fchown(handle, static_cast<uid_t>(-1), content.group);
  if (table().fchmod(handle, content.mode) != 0)
    return errno;
  if (table().fsync(handle) != 0)
    return errno;
  return 0;
}

// Writes the block into a file of the folder that has no name until it is
// complete, then links it under a temporary name for the rename. Returns 0
// with the name in *temp, the errno of a failure, or kNoNamelessFiles. A
// temporary name left after a failure is still pending, for the caller to
// remove.
int write_nameless(int folder, const std::string& base, const Content& content, std::string* temp) {
  int handle = table().openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (handle < 0)
    return kNoNamelessFiles;
  int failure = fill_file(handle, content);
  if (!failure) {
    // Linked through the descriptor's name in /proc: the plain form of
    // linkat needs a privilege the user may lack. Where that cannot be done
    // the file is written again with a name.
    std::string self = "/proc/self/fd/" + std::to_string(handle);
    failure = kNoNamelessFiles;
    for (int attempt = 0; attempt < kNameAttempts && failure == kNoNamelessFiles; ++attempt) {
      *temp = make_temp_name(base, longest_name(folder));
      InterruptsBlocked blocked;
      if (table().linkat(AT_FDCWD, self.c_str(), folder, temp->c_str(), AT_SYMLINK_FOLLOW) == 0) {
        hold_pending(folder, *temp);
        failure = 0;
      } else if (errno != EEXIST) {
        break;
      }
    }
  }
  if (table().close(handle) != 0 && failure == 0)
    failure = errno;
  return failure;
}

// The same where files have names from the start: a hidden temporary file
// beside the target, pending from its creation on.
int write_named(int folder, const std::string& base, const Content& content, std::string* temp) {
  int handle = -1;
  for (int attempt = 0; attempt < kNameAttempts && handle < 0; ++attempt) {
    *temp = make_temp_name(base, longest_name(folder));
    InterruptsBlocked blocked;
    handle = table().openat(folder, temp->c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (handle >= 0)
      hold_pending(folder, *temp);
    else if (errno != EEXIST)
      return errno;
  }
  if (handle < 0)
    return EEXIST;
  int failure = fill_file(handle, content);
  if (table().close(handle) != 0 && !failure)
    failure = errno;
  return failure;
}

int open_folder(const std::string& name) {
  int folder = table().open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  // A folder the user may write in but not list is still a place to save.
  if (folder < 0 && errno == EACCES)
    folder = table().open(name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
  return folder;
}

// An existing file is replaced only when the user may write it: the rename
// would otherwise slip past its permission bits.
int check_writable(const Place& place) {
  std::string path = place.folder + "/" + place.base;
  int probe = table().open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0);
  if (probe < 0)
    return errno;
  table().close(probe);
  return 0;
}

int replace_file(const Place& place, const uint8_t* data, size_t length) {
  Content content{data, length, default_mode(), false, 0, 0};
  if (place.exists) {
    if (int refused = check_writable(place))
      return refused;
    content.mode = place.old.st_mode & 07777;
    content.keep_owner = true;
    content.owner = place.old.st_uid;
    content.group = place.old.st_gid;
  }
  int folder = open_folder(place.folder);
  if (folder < 0)
    return errno;
  InterruptGuard guard;
  std::string temp;
  int failure = write_nameless(folder, place.base, content, &temp);
  if (failure == kNoNamelessFiles)
    failure = write_named(folder, place.base, content, &temp);
  if (!failure) {
    InterruptsBlocked blocked;
    if (interrupted)
      failure = EINTR;
    else if (table().renameat(folder, temp.c_str(), folder, place.base.c_str()) != 0)
      failure = errno;
    else
      pending = 0;
  }
  if (failure)
    remove_pending();
  else if (!failure)
    table().fsync(folder);  // makes the rename last; the file is whole either way
  table().close(folder);
  return failure;
}

// Opens a FIFO only once it has a reader, waiting for one a little while,
// so that a FIFO nobody reads gives a reason instead of a hang.
int open_stream(const char* name, bool fifo, int* handle) {
  int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  int waited = 0;
  while ((*handle = table().open(name, flags, 0)) < 0) {
    if (!fifo || errno != ENXIO)
      return errno;
    if (waited >= table().reader_wait_ms)
      return kSaveNoReader;
    struct timespec pause = {0, kReaderPollMs * 1000000L};
    nanosleep(&pause, nullptr);
    waited += kReaderPollMs;
  }
  int status = fcntl(*handle, F_GETFL);
  if (status < 0 || fcntl(*handle, F_SETFL, status & ~O_NONBLOCK) < 0) {
    int failure = errno;
    table().close(*handle);
    return failure;
  }
  return 0;
}

// A reader that goes away gives the write EPIPE: the signal it raises is
// held and taken back, so that the save fails with its reason rather than
// ending the program.
int write_stream(int handle, const uint8_t* data, size_t length) {
  sigset_t pipe_set, old_mask, waiting;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  sigpending(&waiting);
  bool was_waiting = sigismember(&waiting, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, &old_mask);
  int failure = write_all(handle, data, length);
  if (failure == EPIPE && !was_waiting) {
    struct timespec now = {0, 0};
    sigtimedwait(&pipe_set, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  return failure;
}

int write_through(const char* name, bool fifo, const uint8_t* data, size_t length) {
  int handle = -1;
  if (int failure = open_stream(name, fifo, &handle))
    return failure;
  int failure = write_stream(handle, data, length);
  if (table().close(handle) != 0 && !failure)
    failure = errno;
  return failure;
}

int save(const char* name, const uint8_t* data, size_t length) {
  // The system's own look at the whole name, links followed as it follows
  // them, says what the target is.
  struct stat target;
  if (stat(name, &target) == 0) {
    if (S_ISDIR(target.st_mode))
      return EISDIR;
    if (S_ISCHR(target.st_mode) || S_ISFIFO(target.st_mode))
      return write_through(name, S_ISFIFO(target.st_mode), data, length);
    if (S_ISBLK(target.st_mode))
      return kSaveBlockDevice;
    if (S_ISSOCK(target.st_mode))
      return kSaveSocket;
  } else if (errno != ENOENT) {
    return errno;
  }
  Place place;
  if (int failure = find_place(name, &place))
    return failure;
  return replace_file(place, data, length);
}

}  // namespace

SaveSystem& save_system() { return table(); }

SaveSystem real_save_system() {
  return {call_open, call_openat, write, fsync, close, fchown, fchmod, linkat, renameat, unlinkat,
          read_links_protected, 5000};
}

int save_block(const char* name, const void* buffer, uint16_t length) {
  return save_whole_file(name, buffer, length);
}

int save_whole_file(const char* name, const void* buffer, size_t length) {
  file_error = save(name, static_cast<const uint8_t*>(buffer), length);
  return file_error == 0 ? 1 : 0;
}
