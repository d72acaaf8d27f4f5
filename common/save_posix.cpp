#include "common/save.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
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
int call_openat(int folder, const char* name, int flags, mode_t mode) {
  return openat(folder, name, flags, mode);
}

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
constexpr int kChanged = -101;    // what the saver looked at changed before it was opened
constexpr int kMostLooks = 4;     // looks at a target that keeps changing before giving up
constexpr int kPlainFile = -102;  // the look found a plain file, to be replaced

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
  size_t length = name.copy(pending_name, sizeof pending_name - 1);
  pending_name[length] = '\0';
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

bool same_file(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Opens a folder relative to another (or to the current one, AT_FDCWD).
int open_folder(int at, const std::string& name) {
  int folder = table().openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  // A folder the user may write in but not list is still a place to save.
  if (folder < 0 && errno == EACCES)
    folder = table().openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
  return folder;
}

// The system's rule for following a link: where links are protected, one in
// a sticky world-writable folder is followed only by its owner, or when it
// belongs to the folder's owner.
int check_follow(int folder, const struct stat& link) {
  if (!table().links_protected() || link.st_uid == geteuid())
    return 0;
  struct stat holder;
  if (fstat(folder, &holder) != 0)
    return errno;
  if ((holder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH) || holder.st_uid == link.st_uid)
    return 0;
  return EACCES;
}

// A name that was a link when it was looked at and is no link now, or is
// gone, has changed under the saver.
int read_link(int folder, const std::string& name, std::string* body) {
  char buffer[PATH_MAX];
  ssize_t length = readlinkat(folder, name.c_str(), buffer, sizeof buffer);
  if (length < 0)
    return errno == EINVAL || errno == ENOENT ? kChanged : errno;
  if (length == 0)
    return ENOENT;
  if (static_cast<size_t>(length) == sizeof buffer)
    return ENAMETOOLONG;
  body->assign(buffer, static_cast<size_t>(length));
  return 0;
}

// Where a plain file is to be replaced: the folder that the target, or the
// chain of links it starts, finally names, held open from the look at the
// name in it to the rename, so that a folder moved or swapped meanwhile
// changes nothing; and that name.
struct Place {
  Place() = default;
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;
  ~Place() {
    if (folder >= 0)
      table().close(folder);
  }

  int folder = -1;
  std::string base;
  bool exists = false;
  struct stat old = {};
};

// Each link's body is taken from the folder that holds the link, through
// that folder's descriptor: its name and the body together may be longer
// than any one name the system takes. Returns 0, the errno of a refusal, or
// kChanged when the chain ends at something other than a plain file.
int find_place(const char* name, Place* place) {
  std::string path = name;
  if (path.empty())
    return ENOENT;
  for (int links = 0;; ++links) {
    std::string folder_name, base;
    split_name(path, &folder_name, &base);
    int folder = open_folder(place->folder < 0 ? AT_FDCWD : place->folder, folder_name);
    int failure = folder < 0 ? errno : 0;
    if (place->folder >= 0)
      table().close(place->folder);
    place->folder = folder;
    if (base.empty() || base == "." || base == "..")
      return failure == 0 || failure == ENOENT ? EISDIR : failure;
    if (failure)
      return failure;
    place->base = base;
    struct stat info;
    if (fstatat(folder, base.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
      return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(info.st_mode)) {
      place->exists = true;
      place->old = info;
      return S_ISREG(info.st_mode) ? 0 : kChanged;
    }
    if (links == kMostLinks)
      return ELOOP;
    if (int refused = check_follow(folder, info))
      return refused;
    if (int unreadable = read_link(folder, base, &path))
      return unreadable;
  }
}

const char kSuffixDigits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// ".NAME.", with NAME cut short enough for the folder's longest name with
// the suffix, at a character's first byte.
std::string temp_prefix(const std::string& base, size_t longest) {
  size_t room = longest - 2 - kSuffixLength;
  size_t keep = base.size() < room ? base.size() : room;
  while (keep > 0 && keep < base.size() && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80)
    --keep;
  std::string prefix(1, '.');
  prefix.append(base, 0, keep);
  prefix += '.';
  return prefix;
}

// A hidden name beside the target, ".NAME.XXXXXX".
std::string make_temp_name(const std::string& base, size_t longest) {
  static unsigned counter = 0;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  unsigned long long mix = (static_cast<unsigned long long>(getpid()) << 32) ^
                           static_cast<unsigned long long>(now.tv_nsec) ^ (++counter * 0x9E3779B97F4A7C15ull);
  std::string name = temp_prefix(base, longest);
  for (int i = 0; i < kSuffixLength; ++i) {
    mix = mix * 6364136223846793005ull + 1442695040888963407ull;
    name += kSuffixDigits[(mix >> 33) % (sizeof kSuffixDigits - 1)];
  }
  return name;
}

bool is_temp_name(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + kSuffixLength || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  return name.find_first_not_of(kSuffixDigits, prefix.size()) == std::string::npos;
}

size_t longest_name(int folder) {
  long longest = fpathconf(folder, _PC_NAME_MAX);
  return longest < 16 || longest > NAME_MAX ? NAME_MAX : static_cast<size_t>(longest);
}

// A temporary file is locked from before it has its name until after its
// rename, and the lock goes with the process that holds it: a file of the
// pattern that can be locked is one whose writer is gone. Where the file
// system has no locks, neither side locks and nothing is taken for a
// leftover.
bool still_named(int folder, const char* name, int handle) {
  struct stat mine, named;
  return fstat(handle, &mine) == 0 && fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         same_file(mine, named);
}

// Whether a new file at name may be written as the saver's own: locked, or
// unlockable here, and still the file of that name.
bool lock_as_named(int folder, const char* name, int handle) {
  if (flock(handle, LOCK_EX | LOCK_NB) != 0)
    return errno != EWOULDBLOCK;
  return still_named(folder, name, handle);
}

// Looks at one name of the folder: removes it when it is a leftover.
void remove_if_leftover(int folder, const char* name, const std::string& prefix) {
  // Looked at before it is opened, so that no device is ever opened here.
  struct stat named;
  if (!is_temp_name(name, prefix) || fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(named.st_mode) || named.st_uid != geteuid())
    return;
  int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int handle = openat(folder, name, O_RDONLY | flags);
  if (handle < 0)
    handle = openat(folder, name, O_WRONLY | flags);
  if (handle < 0)
    return;
  struct stat info;
  if (fstat(handle, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() && info.st_nlink == 1 &&
      flock(handle, LOCK_EX | LOCK_NB) == 0 && still_named(folder, name, handle))
    table().unlinkat(folder, name, 0);
  close(handle);
}

// A folder's names are read a few at a time into a buffer of the stack:
// a save lists its folder every time, and most folders hold few names.
constexpr size_t kListingBufferSize = 2048;

// Removes the temporary files of earlier saves of this name that were
// killed before their rename: only the user's own plain files of the
// pattern that no live process holds locked.
void remove_leftovers(int folder, const std::string& base) {
  int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0)
    return;
  std::string prefix = temp_prefix(base, longest_name(folder));
  alignas(struct dirent64) char buffer[kListingBufferSize];
  ssize_t filled;
  while ((filled = getdents64(listing, buffer, sizeof buffer)) > 0) {
    for (ssize_t at = 0; at < filled;) {
      const struct dirent64* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += entry->d_reclen;
      remove_if_leftover(folder, entry->d_name, prefix);
    }
  }
  close(listing);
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

// The temporary file's lock outlives its handle, which is closed (and its
// close checked) before the rename: a second descriptor keeps it.
int keep_lock(int handle) { return fcntl(handle, F_DUPFD_CLOEXEC, 0); }

// Writes the block into a file of the folder that has no name until it is
// complete, then links it under a temporary name for the rename. Returns 0
// with the name in *temp, the errno of a failure, or kNoNamelessFiles. A
// temporary name left after a failure is still pending, for the caller to
// remove; *lock holds the file's lock, for the caller to close.
int write_nameless(int folder, const std::string& base, const Content& content, std::string* temp,
                   int* lock) {
  int handle = table().openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (handle < 0)
    return kNoNamelessFiles;
  // No other process can know of the file yet: the lock cannot be taken.
  flock(handle, LOCK_EX | LOCK_NB);
  *lock = keep_lock(handle);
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
// beside the target, pending from its creation on. A name whose file a
// cleaner took for a leftover in the instant before it was locked is given
// up for another.
int write_named(int folder, const std::string& base, const Content& content, std::string* temp, int* lock) {
  int handle = -1;
  for (int attempt = 0; attempt < kNameAttempts && handle < 0; ++attempt) {
    *temp = make_temp_name(base, longest_name(folder));
    InterruptsBlocked blocked;
    handle = table().openat(folder, temp->c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (handle < 0) {
      if (errno != EEXIST)
        return errno;
    } else if (!lock_as_named(folder, temp->c_str(), handle)) {
      table().close(handle);
      handle = -1;
    } else {
      hold_pending(folder, *temp);
    }
  }
  if (handle < 0)
    return EEXIST;
  *lock = keep_lock(handle);
  int failure = fill_file(handle, content);
  if (table().close(handle) != 0 && !failure)
    failure = errno;
  return failure;
}

// An existing file is replaced only when the user may write it: the rename
// would otherwise slip past its permission bits. The probe must find the
// file that was looked at; anything else there now is a change.
int check_writable(const Place& place) {
  int probe = table().openat(place.folder, place.base.c_str(),
                             O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0);
  if (probe < 0)
    return errno == ENOENT || errno == ELOOP || errno == ENXIO || errno == EISDIR ? kChanged : errno;
  struct stat info;
  int failure = fstat(probe, &info) != 0 ? errno : same_file(info, place.old) ? 0 : kChanged;
  table().close(probe);
  return failure;
}

int replace_file(const Place& place, const uint8_t* data, size_t length) {
  Content content{data, length, 0, false, 0, 0};
  if (place.exists) {
    if (int refused = check_writable(place))
      return refused;
    content.mode = place.old.st_mode & 07777;
    content.keep_owner = true;
    content.owner = place.old.st_uid;
    content.group = place.old.st_gid;
  } else {
    content.mode = default_mode();
  }
  remove_leftovers(place.folder, place.base);
  InterruptGuard guard;
  std::string temp;
  int lock = -1;
  int failure = write_nameless(place.folder, place.base, content, &temp, &lock);
  if (failure == kNoNamelessFiles) {
    if (lock >= 0)
      table().close(lock);
    lock = -1;
    failure = write_named(place.folder, place.base, content, &temp, &lock);
  }
  if (!failure) {
    InterruptsBlocked blocked;
    if (interrupted)
      failure = EINTR;
    else if (table().renameat(place.folder, temp.c_str(), place.folder, place.base.c_str()) != 0)
      failure = errno;
    else
      pending = 0;
  }
  if (failure)
    remove_pending();
  else
    table().fsync(place.folder);  // makes the rename last; the file is whole either way
  if (lock >= 0)
    table().close(lock);
  return failure;
}

// Opens for writing the device or FIFO that the look found, through the
// look's own descriptor, so that whatever has taken its name since is never
// written. A FIFO is opened only once it has a reader, waiting for one a
// little while, so that a FIFO nobody reads gives a reason instead of a hang.
int open_stream(int looked, const struct stat& seen, int* handle) {
  std::string self = "/proc/self/fd/" + std::to_string(looked);
  int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  int waited = 0;
  while ((*handle = table().open(self.c_str(), flags, 0)) < 0) {
    if (!S_ISFIFO(seen.st_mode) || errno != ENXIO)
      return errno;
    if (waited >= table().reader_wait_ms)
      return kSaveNoReader;
    struct timespec pause = {0, kReaderPollMs * 1000000L};
    nanosleep(&pause, nullptr);
    waited += kReaderPollMs;
  }
  struct stat opened;
  int failure = 0;
  if (fstat(*handle, &opened) != 0)
    failure = errno;
  else if (!same_file(opened, seen) || (opened.st_mode & S_IFMT) != (seen.st_mode & S_IFMT))
    failure = kChanged;
  int status = failure ? 0 : fcntl(*handle, F_GETFL);
  if (!failure && (status < 0 || fcntl(*handle, F_SETFL, status & ~O_NONBLOCK) < 0))
    failure = errno;
  if (failure)
    table().close(*handle);
  return failure;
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

int write_through(int looked, const struct stat& seen, const uint8_t* data, size_t length) {
  int handle = -1;
  if (int failure = open_stream(looked, seen, &handle))
    return failure;
  int failure = write_stream(handle, data, length);
  if (table().close(handle) != 0 && !failure)
    failure = errno;
  return failure;
}

// The system's own look at the whole name, links followed as it follows
// them, says what the target is; the saver then acts on what it found, never
// on what the name may have come to mean since. Returns kChanged when it
// found the name changed under it.
int save_once(const char* name, const uint8_t* data, size_t length) {
  int looked = table().openat(AT_FDCWD, name, O_PATH | O_CLOEXEC, 0);
  if (looked < 0) {
    if (errno != ENOENT)
      return errno;
  } else {
    struct stat seen;
    int found = fstat(looked, &seen) != 0 ? errno : 0;
    if (!found && S_ISDIR(seen.st_mode))
      found = EISDIR;
    else if (!found && (S_ISCHR(seen.st_mode) || S_ISFIFO(seen.st_mode)))
      found = write_through(looked, seen, data, length);
    else if (!found && S_ISBLK(seen.st_mode))
      found = kSaveBlockDevice;
    else if (!found && S_ISSOCK(seen.st_mode))
      found = kSaveSocket;
    else if (!found)
      found = kPlainFile;
    table().close(looked);
    if (found != kPlainFile)
      return found;
  }
  Place place;
  if (int failure = find_place(name, &place))
    return failure;
  return replace_file(place, data, length);
}

// A target that keeps changing under the saver is refused after a few looks.
int save(const char* name, const uint8_t* data, size_t length) {
  for (int look = 0; look < kMostLooks; ++look) {
    int failure = save_once(name, data, length);
    if (failure != kChanged)
      return failure;
  }
  return EAGAIN;
}

}  // namespace

SaveSystem& save_system() { return table(); }

SaveSystem real_save_system() {
  return {call_open, call_openat,          write, fsync, close, fchown, fchmod, linkat, renameat,
          unlinkat,  read_links_protected, 5000};
}

int save_block(const char* name, const void* buffer, uint16_t length) {
  return save_whole_file(name, buffer, length);
}

int save_whole_file(const char* name, const void* buffer, size_t length) {
  file_error = save(name, static_cast<const uint8_t*>(buffer), length);
  return file_error == 0 ? 1 : 0;
}
