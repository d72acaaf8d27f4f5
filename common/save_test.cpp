#include "common/save.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "common/save_system.h"
#include "testing/scratch.h"

namespace {

namespace fs = std::filesystem;

std::string counting_bytes(size_t size) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i)
    data[i] = static_cast<char>(i * 7 + i / 251);
  return data;
}

int save(const std::string& name, const std::string& data) {
  return save_whole_file(name.c_str(), data.data(), data.size());
}

// Every name under the folder, in subfolders as "sub/name", hidden ones too.
std::vector<std::string> all_names(const fs::path& folder) {
  std::vector<std::string> names;
  for (auto& entry : fs::recursive_directory_iterator(folder))
    names.push_back(entry.path().lexically_relative(folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

struct stat stat_of(const std::string& name) {
  struct stat info = {};
  EXPECT_EQ(lstat(name.c_str(), &info), 0) << name;
  return info;
}

std::string link_body(const std::string& name) {
  std::error_code error;
  return fs::read_symlink(name, error).string();
}

bool running_as_root() { return geteuid() == 0; }

constexpr uid_t kNobody = 65534;

bool same_inode(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Runs check in a child process that has become an unprivileged user, in
// the given supplementary groups only, and tells whether it held there.
template <typename Check>
bool as_nobody(Check check, const std::vector<gid_t>& groups = {}) {
  pid_t child = fork();
  if (child < 0)
    return false;
  if (child == 0) {
    if (setgroups(groups.size(), groups.data()) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
      _exit(3);
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Puts the real system calls back after each test, whatever it changed.
class SaveTest : public testing::Test {
 protected:
  void TearDown() override { save_system() = real_save_system(); }

  ScratchFolder scratch_;
  const std::string name_ = scratch_.path("data.bin");
};

// Both sides of the 16-bit block's limit, and well past it.
class SaveSizeTest : public SaveTest, public testing::WithParamInterface<size_t> {};

TEST_P(SaveSizeTest, ReplacesTheTargetWhole) {
  ASSERT_TRUE(write_whole(name_, std::string(200000, '\xEE')));
  std::string data = counting_bytes(GetParam());
  ASSERT_EQ(save(name_, data), 1) << save_reason(file_error);
  EXPECT_EQ(file_error, 0);
  EXPECT_EQ(read_whole(name_), data);
  EXPECT_EQ(scratch_.names(), std::vector<std::string>{"data.bin"});
}

INSTANTIATE_TEST_SUITE_P(Sizes, SaveSizeTest, testing::Values(0, 1, 300, 65535, 65536, 65537, 300000),
                         [](const testing::TestParamInfo<size_t>& case_info) {
                           return std::to_string(case_info.param) + "Bytes";
                         });

TEST_F(SaveTest, SaveBlockWritesItsBlock) {
  std::string block = counting_bytes(65535);
  ASSERT_EQ(save_block(name_.c_str(), block.data(), static_cast<uint16_t>(block.size())), 1);
  EXPECT_EQ(read_whole(name_), block);
}

TEST_F(SaveTest, KeepsTheTargetsModeAndGivesANewFileThePlainOne) {
  ASSERT_TRUE(write_whole(name_, "old"));
  ASSERT_EQ(chmod(name_.c_str(), 0640), 0);
  ASSERT_EQ(save(name_, counting_bytes(70000)), 1);
  EXPECT_EQ(stat_of(name_).st_mode & 07777, 0640u);

  std::string fresh = scratch_.path("fresh.bin");
  mode_t mask = umask(022);
  EXPECT_EQ(save(fresh, "abc"), 1);
  umask(mask);
  EXPECT_EQ(stat_of(fresh).st_mode & 07777, 0644u);
}

TEST_F(SaveTest, KeepsTheTargetsOwnerAndGroup) {
  if (!running_as_root())
    GTEST_SKIP() << "giving a file away needs root";
  ASSERT_TRUE(write_whole(name_, "old"));
  ASSERT_EQ(chown(name_.c_str(), 1234, 5678), 0);
  ASSERT_EQ(chmod(name_.c_str(), 06750), 0);
  ASSERT_EQ(save(name_, "new"), 1);
  struct stat info = stat_of(name_);
  EXPECT_EQ(info.st_uid, 1234u);
  EXPECT_EQ(info.st_gid, 5678u);
  EXPECT_EQ(info.st_mode & 07777, 06750u) << "the change of owner must not clear the mode";
}

// A user who may not give a file away still saves: the new file is theirs.
TEST_F(SaveTest, AnOwnerThatCannotBeKeptIsNoFailure) {
  if (!running_as_root())
    GTEST_SKIP() << "needs root to become another user";
  ASSERT_EQ(chmod(scratch_.root().c_str(), 0777), 0);
  ASSERT_TRUE(write_whole(name_, "old"));
  ASSERT_EQ(chmod(name_.c_str(), 0666), 0);
  EXPECT_TRUE(as_nobody([&] { return save(name_, "new") == 1; }));
  EXPECT_EQ(read_whole(name_), "new");
  struct stat info = stat_of(name_);
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_mode & 07777, 0666u);
}

// A folder the user may write in but not list still takes the file.
TEST_F(SaveTest, AFolderThatCannotBeListedTakesTheFile) {
  std::string folder = scratch_.path("drop");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0333), 0);
  std::string name = folder + "/data.bin";
  if (running_as_root()) {
    ASSERT_EQ(chmod(scratch_.root().c_str(), 0777), 0);
    EXPECT_TRUE(as_nobody([&] { return save(name, "new") == 1; }));
  } else {
    EXPECT_EQ(save(name, "new"), 1) << save_reason(file_error);
  }
  EXPECT_EQ(read_whole(name), "new");
}

// The refusals, each with its true reason, leave everything as it was.
TEST_F(SaveTest, RefusalsNameTheirReason) {
  fs::create_directory(scratch_.path("folder"));
  ASSERT_TRUE(write_whole(scratch_.path("plain"), "old"));
  std::string socket_name = scratch_.path("socket");
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_name.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  struct Refusal {
    std::string name;
    int error;
  };
  std::vector<Refusal> refusals = {
      {scratch_.path("folder"), EISDIR},
      {scratch_.path("folder/"), EISDIR},
      {scratch_.path("missing/"), EISDIR},
      {scratch_.path("."), EISDIR},
      {scratch_.path("no/such/folder/out"), ENOENT},
      {scratch_.path("plain/out"), ENOTDIR},
      {socket_name, kSaveSocket},
      {"", ENOENT},
  };
  if (running_as_root()) {
    std::string device = scratch_.path("block");
    ASSERT_EQ(mknod(device.c_str(), S_IFBLK | 0600, makedev(7, 0)), 0);
    refusals.push_back({device, kSaveBlockDevice});
  }
  std::vector<std::string> before = all_names(scratch_.root());
  for (const Refusal& refusal : refusals) {
    EXPECT_EQ(save(refusal.name, "abc"), 0) << refusal.name;
    EXPECT_EQ(file_error, refusal.error) << refusal.name << ": " << save_reason(file_error);
  }
  close(listener);
  EXPECT_EQ(all_names(scratch_.root()), before);
  EXPECT_EQ(read_whole(scratch_.path("plain")), "old");
  EXPECT_STREQ(save_reason(EISDIR), "Is a directory");
  EXPECT_STREQ(save_reason(kSaveSocket), "is a socket");
}

TEST_F(SaveTest, AReadOnlyTargetIsRefused) {
  ASSERT_TRUE(write_whole(name_, "old"));
  ASSERT_EQ(chmod(name_.c_str(), 0444), 0);
  if (running_as_root()) {
    // Root may write anything; the refusal is for users the bits stop.
    ASSERT_EQ(chmod(scratch_.root().c_str(), 0777), 0);
    EXPECT_TRUE(as_nobody([&] { return save(name_, "new") == 0 && file_error == EACCES; }));
  } else {
    EXPECT_EQ(save(name_, "new"), 0);
    EXPECT_EQ(file_error, EACCES);
  }
  EXPECT_EQ(read_whole(name_), "old");
  EXPECT_EQ(scratch_.names(), std::vector<std::string>{"data.bin"});
}

// A layout of links, files and folders; "@/" at the start of a link's body
// stands for the scratch folder.
struct LinkCase {
  std::string label;
  std::vector<std::string> folders;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::pair<std::string, std::string>> links;
  std::string target;   // the name given to the saver
  int error;            // 0 for a save
  std::string written;  // the file that then holds the block, "" for none
};

void PrintTo(const LinkCase& link_case, std::ostream* out) { *out << link_case.label; }

void lay_out(const ScratchFolder& scratch, const LinkCase& link_case) {
  for (const std::string& folder : link_case.folders)
    fs::create_directories(scratch.path(folder));
  for (const auto& [name, content] : link_case.files)
    ASSERT_TRUE(write_whole(scratch.path(name), content));
  for (auto [name, body] : link_case.links) {
    if (body.rfind("@/", 0) == 0)
      body = scratch.root().string() + body.substr(1);
    ASSERT_EQ(symlink(body.c_str(), scratch.path(name).c_str()), 0) << name;
  }
}

class SaveLinkTest : public SaveTest, public testing::WithParamInterface<LinkCase> {};

// The links stay as they were; only the file the chain names changes, and
// nothing else appears, in its folder or any other.
TEST_P(SaveLinkTest, ReplacesTheFileTheChainNames) {
  const LinkCase& link_case = GetParam();
  lay_out(scratch_, link_case);
  Snapshot before = take_snapshot(scratch_.root());
  std::string target = scratch_.path(link_case.target);
  int saved = save(target, "the new block");
  EXPECT_EQ(file_error, link_case.error) << save_reason(file_error);
  EXPECT_EQ(saved, link_case.error == 0 ? 1 : 0);
  Snapshot expected = before;
  if (!link_case.written.empty())
    expected[link_case.written] = "the new block";
  EXPECT_EQ(take_snapshot(scratch_.root()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Links, SaveLinkTest,
    testing::Values(
        LinkCase{"relative",
                 {"dos"},
                 {{"dos/TALU.DAT", "old"}},
                 {{"TALU.DAT", "dos/TALU.DAT"}},
                 "TALU.DAT",
                 0,
                 "dos/TALU.DAT"},
        LinkCase{"absolute",
                 {"dos"},
                 {{"dos/TALU.DAT", "old"}},
                 {{"TALU.DAT", "@/dos/TALU.DAT"}},
                 "TALU.DAT",
                 0,
                 "dos/TALU.DAT"},
        LinkCase{"chain",
                 {"a", "b", "dos"},
                 {{"dos/TALU.DAT", "old"}},
                 {{"TALU.DAT", "a/one"}, {"a/one", "../b/two"}, {"b/two", "@/dos/TALU.DAT"}},
                 "TALU.DAT",
                 0,
                 "dos/TALU.DAT"},
        LinkCase{"through_a_linked_folder",
                 {"dos"},
                 {{"dos/TALU.DAT", "old"}},
                 {{"d", "dos"}, {"TALU.DAT", "d/TALU.DAT"}},
                 "TALU.DAT",
                 0,
                 "dos/TALU.DAT"},
        // The body of a link is taken from the folder that really holds it:
        // ".." in a linked folder is the parent of where the folder is.
        LinkCase{"dot_dot_in_a_linked_folder",
                 {"deep/inner"},
                 {{"deep/TALU.DAT", "old"}},
                 {{"in", "deep/inner"}, {"deep/inner/hop", "../TALU.DAT"}, {"TALU.DAT", "in/hop"}},
                 "TALU.DAT",
                 0,
                 "deep/TALU.DAT"},
        LinkCase{"target_given_through_a_link",
                 {"dos"},
                 {{"dos/TALU.DAT", "old"}},
                 {{"d", "dos"}},
                 "d/TALU.DAT",
                 0,
                 "dos/TALU.DAT"},
        LinkCase{"dangling", {"dos"}, {}, {{"TALU.DAT", "dos/NEW.DAT"}}, "TALU.DAT", 0, "dos/NEW.DAT"},
        LinkCase{"dangling_chain",
                 {"dos"},
                 {},
                 {{"TALU.DAT", "hop"}, {"hop", "@/dos/NEW.DAT"}},
                 "TALU.DAT",
                 0,
                 "dos/NEW.DAT"},
        LinkCase{"dangling_into_a_missing_folder",
                 {},
                 {},
                 {{"TALU.DAT", "nowhere/NEW.DAT"}},
                 "TALU.DAT",
                 ENOENT,
                 ""},
        LinkCase{"loop", {}, {}, {{"TALU.DAT", "hop"}, {"hop", "TALU.DAT"}}, "TALU.DAT", ELOOP, ""},
        LinkCase{"to_a_folder", {"dos"}, {}, {{"TALU.DAT", "dos"}}, "TALU.DAT", EISDIR, ""},
        LinkCase{"to_a_file_in_the_way",
                 {},
                 {{"plain", "old"}},
                 {{"TALU.DAT", "plain/NEW.DAT"}},
                 "TALU.DAT",
                 ENOTDIR,
                 ""},
        LinkCase{"to_the_null_device",
                 {},
                 {},
                 {{"TALU.DAT", "hop"}, {"hop", "/dev/null"}},
                 "TALU.DAT",
                 0,
                 ""}),
    [](const testing::TestParamInfo<LinkCase>& case_info) { return case_info.param.label; });

// A chain of 40 links is followed, one of 41 is a loop, as for the system.
TEST_F(SaveTest, FollowsAsManyLinksAsTheSystem) {
  for (int length : {40, 41}) {
    ScratchFolder scratch;
    ASSERT_TRUE(write_whole(scratch.path("end"), "old"));
    for (int i = 0; i < length; ++i) {
      std::string next = i + 1 == length ? "end" : "l" + std::to_string(i + 1);
      ASSERT_EQ(symlink(next.c_str(), scratch.path("l" + std::to_string(i)).c_str()), 0);
    }
    int saved = save(scratch.path("l0"), "new");
    EXPECT_EQ(saved, length == 40 ? 1 : 0) << length;
    EXPECT_EQ(read_whole(scratch.path("end")), length == 40 ? "new" : "old") << length;
  }
}

// Where the system protects links, one in a sticky world-writable folder is
// followed only by its owner or when the folder's owner made it.
struct ProtectedCase {
  std::string label;
  bool protect;
  mode_t folder_mode;
  uid_t folder_owner;
  uid_t link_owner;
  bool followed;
};

void PrintTo(const ProtectedCase& protected_case, std::ostream* out) { *out << protected_case.label; }

class SaveProtectedLinkTest : public SaveTest, public testing::WithParamInterface<ProtectedCase> {};

constexpr uid_t kStranger = 1234;

TEST_P(SaveProtectedLinkTest, FollowsAsTheSystemWould) {
  if (!running_as_root())
    GTEST_SKIP() << "links of other owners need root to make";
  const ProtectedCase& protected_case = GetParam();
  save_system().links_protected = protected_case.protect ? +[] { return true; } : +[] { return false; };
  std::string shared = scratch_.path("shared");
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(scratch_.path("dos").c_str(), 0755), 0);
  ASSERT_TRUE(write_whole(scratch_.path("dos/TALU.DAT"), "old"));
  // A direct link, one at the second step of a chain, and a dangling one.
  ASSERT_EQ(symlink("../dos/TALU.DAT", (shared + "/TALU.DAT").c_str()), 0);
  ASSERT_EQ(symlink("shared/TALU.DAT", scratch_.path("first").c_str()), 0);
  ASSERT_EQ(symlink("../dos/NEW.DAT", (shared + "/NEW.DAT").c_str()), 0);
  for (const char* link : {"TALU.DAT", "NEW.DAT"})
    ASSERT_EQ(lchown((shared + "/" + link).c_str(), protected_case.link_owner, 0), 0);
  ASSERT_EQ(chown(shared.c_str(), protected_case.folder_owner, 0), 0);
  ASSERT_EQ(chmod(shared.c_str(), protected_case.folder_mode), 0);

  for (const std::string& name : {shared + "/TALU.DAT", scratch_.path("first"), shared + "/NEW.DAT"}) {
    int saved = save(name, "new");
    EXPECT_EQ(saved, protected_case.followed ? 1 : 0) << name;
    if (!protected_case.followed) {
      EXPECT_EQ(file_error, EACCES) << name;
    }
  }
  EXPECT_EQ(read_whole(scratch_.path("dos/TALU.DAT")), protected_case.followed ? "new" : "old");
  EXPECT_EQ(fs::exists(scratch_.path("dos/NEW.DAT")), protected_case.followed);
  EXPECT_EQ(link_body(shared + "/TALU.DAT"), "../dos/TALU.DAT");
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SaveProtectedLinkTest,
    testing::Values(ProtectedCase{"strangers_link_in_sticky_shared_folder", true, 01777, 0, kStranger, false},
                    ProtectedCase{"same_when_links_are_not_protected", false, 01777, 0, kStranger, true},
                    ProtectedCase{"own_link", true, 01777, kStranger, 0, true},
                    ProtectedCase{"link_of_the_folders_owner", true, 01777, kStranger, kStranger, true},
                    ProtectedCase{"folder_not_sticky", true, 0777, 0, kStranger, true},
                    ProtectedCase{"folder_not_world_writable", true, 01775, 0, kStranger, true}),
    [](const testing::TestParamInfo<ProtectedCase>& case_info) { return case_info.param.label; });

TEST_F(SaveTest, AFileWithSeveralHardLinksBecomesANewFile) {
  std::string other = scratch_.path("other.bin");
  ASSERT_TRUE(write_whole(name_, "old"));
  ASSERT_EQ(link(name_.c_str(), other.c_str()), 0);
  ino_t old_inode = stat_of(name_).st_ino;
  ASSERT_EQ(save(name_, "new"), 1);
  EXPECT_EQ(read_whole(name_), "new");
  EXPECT_EQ(read_whole(other), "old");
  EXPECT_NE(stat_of(name_).st_ino, old_inode);
  EXPECT_EQ(stat_of(name_).st_nlink, 1u);
}

// The temporary names a save made, whichever path it took.
std::vector<std::string> temp_names;

int note_openat(int folder, const char* name, int flags, mode_t mode) {
  if (flags & O_CREAT)
    temp_names.push_back(name);
  return openat(folder, name, flags, mode);
}

int note_linkat(int from_folder, const char* from, int to_folder, const char* to, int flags) {
  temp_names.push_back(to);
  return linkat(from_folder, from, to_folder, to, flags);
}

int refuse_nameless(int folder, const char* name, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return note_openat(folder, name, flags, mode);
}

bool is_whole_utf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size())
      return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
        return false;
    }
    i += length;
  }
  return true;
}

// Every name the file system takes can be saved, through either path; the
// temporary name fits beside it and is cut between characters.
TEST_F(SaveTest, EveryNameTheFileSystemTakesCanBeWritten) {
  std::string accented;
  while (accented.size() < 254)
    accented += "\xC3\xA9";  // two bytes a character
  std::vector<std::string> names = {"a",
                                    std::string(200, 'n'),
                                    std::string(246, 'n'),
                                    std::string(247, 'n'),
                                    std::string(250, 'n'),
                                    std::string(255, 'n'),
                                    accented,
                                    "x" + accented};
  for (bool nameless : {true, false}) {
    save_system().openat = nameless ? note_openat : refuse_nameless;
    save_system().linkat = note_linkat;
    for (const std::string& base : names) {
      SCOPED_TRACE((nameless ? "nameless, " : "fallback, ") + std::to_string(base.size()) + " bytes");
      ScratchFolder scratch;
      temp_names.clear();
      ASSERT_TRUE(write_whole(scratch.path(base), "old"));
      ASSERT_EQ(save(scratch.path(base), "new"), 1) << save_reason(file_error);
      EXPECT_EQ(read_whole(scratch.path(base)), "new");
      EXPECT_EQ(scratch.names(), std::vector<std::string>{base});
      ASSERT_FALSE(temp_names.empty());
      for (const std::string& temp : temp_names) {
        EXPECT_LE(temp.size(), 255u);
        EXPECT_TRUE(is_whole_utf8(temp)) << temp;
        EXPECT_EQ(temp.rfind("." + base.substr(0, std::min<size_t>(base.size(), 200)), 0), 0u) << temp;
      }
    }
  }
  EXPECT_EQ(save(scratch_.path(std::string(256, 'n')), "new"), 0);
  EXPECT_EQ(file_error, ENAMETOOLONG);
}

// Devices and FIFOs cannot be replaced: the block goes straight through.
TEST_F(SaveTest, WritesDevicesStraightThrough) {
  EXPECT_EQ(save("/dev/null", counting_bytes(100000)), 1) << save_reason(file_error);
  EXPECT_EQ(file_error, 0);
  EXPECT_EQ(save("/dev/full", "abc"), 0);
  EXPECT_EQ(file_error, ENOSPC);
  ASSERT_EQ(symlink("/dev/null", name_.c_str()), 0);
  EXPECT_EQ(save(name_, "abc"), 1);
  EXPECT_EQ(link_body(name_), "/dev/null");
  EXPECT_EQ(scratch_.names(), std::vector<std::string>{"data.bin"});
}

class SaveFifoTest : public SaveTest {
 protected:
  static constexpr int kWriterWaitMs = 1000;

  void SetUp() override { ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0); }

  // Reads the FIFO to its end, or only the first bytes, in a thread that
  // starts after a pause. A writer that has not written within a second is
  // given up, so that a saver that never writes the FIFO fails the test at
  // once rather than holding it to its time limit.
  void start_reader(int delay_ms, size_t most = SIZE_MAX) {
    reader_ = std::thread([this, delay_ms, most] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      int handle = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (handle < 0)
        return;
      struct pollfd wait = {handle, POLLIN, 0};
      int status = fcntl(handle, F_GETFL);
      if (poll(&wait, 1, kWriterWaitMs) <= 0 || status < 0 ||
          fcntl(handle, F_SETFL, status & ~O_NONBLOCK) < 0) {
        close(handle);
        return;
      }
      char buffer[4096];
      ssize_t moved;
      while (read_.size() < most &&
             (moved = read(handle, buffer, std::min(sizeof buffer, most - read_.size()))) > 0)
        read_.append(buffer, static_cast<size_t>(moved));
      close(handle);
    });
  }
  void join() { reader_.join(); }

  const std::string fifo_ = scratch_.path("pipe");
  std::thread reader_;
  std::string read_;
};

TEST_F(SaveFifoTest, AReaderGetsTheWholeBlock) {
  std::string data = counting_bytes(300000);  // more than a pipe holds
  start_reader(0);
  EXPECT_EQ(save(fifo_, data), 1) << save_reason(file_error);
  join();
  EXPECT_TRUE(read_ == data) << read_.size() << " bytes read";
  EXPECT_EQ(scratch_.names(), std::vector<std::string>{"pipe"});
}

TEST_F(SaveFifoTest, AReaderThatComesLateIsWaitedFor) {
  save_system().reader_wait_ms = 5000;
  start_reader(150);
  EXPECT_EQ(save(fifo_, "abc"), 1) << save_reason(file_error);
  join();
  EXPECT_EQ(read_, "abc");
}

TEST_F(SaveFifoTest, NoReaderIsARefusalNotAHang) {
  save_system().reader_wait_ms = 50;
  EXPECT_EQ(save(fifo_, "abc"), 0);
  EXPECT_EQ(file_error, kSaveNoReader);
  EXPECT_STREQ(save_reason(file_error), "no process opened the FIFO for reading");
  EXPECT_EQ(scratch_.names(), std::vector<std::string>{"pipe"});
  struct stat info = stat_of(fifo_);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A reader that leaves early is a failed save with its reason, not the end
// of the program by SIGPIPE, and leaves no SIGPIPE waiting.
TEST_F(SaveFifoTest, AReaderThatLeavesIsAFailedWrite) {
  start_reader(0, 10);
  EXPECT_EQ(save(fifo_, counting_bytes(1 << 20)), 0);
  EXPECT_EQ(file_error, EPIPE);
  join();
  EXPECT_EQ(read_.size(), 10u);
  sigset_t waiting;
  sigpending(&waiting);
  EXPECT_FALSE(sigismember(&waiting, SIGPIPE));
}

// The faults a test puts under the saver, and what the saver did.
struct Faults {
  bool refuse_nameless = false;
  int write_error = 0;       // the errno of the failing write
  int write_fails_at = -1;   // which write fails, counting from 0; -1 none
  size_t write_most = 0;     // the most bytes one write moves; 0 no limit
  int interrupt_write = -1;  // which write is interrupted before it moves a byte
  int fsync_error = 0;
  int fchmod_error = 0;
  int fchown_error = 0;
  int close_error = 0;
  int rename_error = 0;
  int link_error = 0;   // a failure to link the nameless file
  int names_taken = 0;  // how many temporary names are found taken first

  int writes = 0;
  int nameless_files = 0;
  int named_files = 0;
  int temp_handle = -1;
};

Faults faults;

int fault_openat(int folder, const char* name, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    if (faults.refuse_nameless) {
      errno = EOPNOTSUPP;
      return -1;
    }
    faults.temp_handle = openat(folder, name, flags, mode);
    faults.nameless_files += faults.temp_handle >= 0;
    return faults.temp_handle;
  }
  if ((flags & O_CREAT) && faults.names_taken > 0) {
    --faults.names_taken;
    errno = EEXIST;
    return -1;
  }
  int handle = openat(folder, name, flags, mode);
  if (flags & O_CREAT) {
    faults.temp_handle = handle;
    faults.named_files += handle >= 0;
  }
  return handle;
}

ssize_t fault_write(int handle, const void* data, size_t length) {
  int call = faults.writes++;
  if (call == faults.write_fails_at) {
    errno = faults.write_error;
    return -1;
  }
  if (call == faults.interrupt_write) {
    errno = EINTR;
    return -1;
  }
  if (faults.write_most && length > faults.write_most)
    length = faults.write_most;
  return write(handle, data, length);
}

int fail_on_temp(int handle, int error) {
  if (handle == faults.temp_handle && error) {
    errno = error;
    return -1;
  }
  return 0;
}

int fault_fsync(int handle) { return fail_on_temp(handle, faults.fsync_error) ? -1 : fsync(handle); }
int fault_fchmod(int handle, mode_t mode) {
  return fail_on_temp(handle, faults.fchmod_error) ? -1 : fchmod(handle, mode);
}
int fault_fchown(int handle, uid_t owner, gid_t group) {
  return fail_on_temp(handle, faults.fchown_error) ? -1 : fchown(handle, owner, group);
}

// A close that fails has still closed the handle, as on the system.
int fault_close(int handle) {
  int closed = close(handle);
  if (fail_on_temp(handle, faults.close_error))
    return -1;
  return closed;
}

int fault_linkat(int from_folder, const char* from, int to_folder, const char* to, int flags) {
  if (faults.names_taken > 0) {
    --faults.names_taken;
    errno = EEXIST;
    return -1;
  }
  if (faults.link_error) {
    errno = faults.link_error;
    return -1;
  }
  return linkat(from_folder, from, to_folder, to, flags);
}

int fault_renameat(int from_folder, const char* from, int to_folder, const char* to) {
  if (faults.rename_error) {
    errno = faults.rename_error;
    return -1;
  }
  return renameat(from_folder, from, to_folder, to);
}

void put_faults_in(const Faults& wanted) {
  faults = wanted;
  SaveSystem& calls = save_system();
  calls.openat = fault_openat;
  calls.write = fault_write;
  calls.fsync = fault_fsync;
  calls.fchmod = fault_fchmod;
  calls.fchown = fault_fchown;
  calls.close = fault_close;
  calls.linkat = fault_linkat;
  calls.renameat = fault_renameat;
}

struct FaultCase {
  std::string label;
  Faults faults;
  int error;  // 0 where the save still succeeds
};

void PrintTo(const FaultCase& fault_case, std::ostream* out) { *out << fault_case.label; }

std::vector<FaultCase> fault_cases() {
  std::vector<FaultCase> cases;
  auto add = [&](std::string label, int error, auto set) {
    Faults wanted;
    set(wanted);
    cases.push_back({std::move(label), wanted, error});
  };
  add("complete", 0, [](Faults&) {});
  add("write_fails_at_once", ENOSPC, [](Faults& f) { f.write_fails_at = 0, f.write_error = ENOSPC; });
  add("write_fails_part_way", EIO,
      [](Faults& f) { f.write_most = 4096, f.write_fails_at = 5, f.write_error = EIO; });
  add("short_writes_then_success", 0, [](Faults& f) { f.write_most = 1000; });
  add("interrupted_write_goes_on", 0, [](Faults& f) { f.write_most = 30000, f.interrupt_write = 2; });
  add("fsync_fails", EIO, [](Faults& f) { f.fsync_error = EIO; });
  add("mode_cannot_be_set", EPERM, [](Faults& f) { f.fchmod_error = EPERM; });
  add("owner_cannot_be_kept", 0, [](Faults& f) { f.fchown_error = EPERM; });
  add("close_fails", EIO, [](Faults& f) { f.close_error = EIO; });
  add("rename_fails", EXDEV, [](Faults& f) { f.rename_error = EXDEV; });
  add("temporary_names_taken", 0, [](Faults& f) { f.names_taken = 3; });
  add("nameless_file_cannot_be_linked", 0, [](Faults& f) { f.link_error = ENOENT; });
  return cases;
}

enum class SavePath { kNameless, kFallback };

class SaveFaultTest : public SaveTest, public testing::WithParamInterface<std::tuple<SavePath, FaultCase>> {};

// Through the nameless path and the fallback for file systems that refuse a
// nameless file: the status and reason, the old file kept whole or the new
// one in its place with the old mode, and no stray file either way.
TEST_P(SaveFaultTest, EndsWithTheOldFileOrTheWholeNewOne) {
  auto [path, fault_case] = GetParam();
  fault_case.faults.refuse_nameless = path == SavePath::kFallback;
  ASSERT_TRUE(write_whole(name_, "the old file"));
  ASSERT_EQ(chmod(name_.c_str(), 0640), 0);
  std::string data = counting_bytes(200000);
  put_faults_in(fault_case.faults);

  int saved = save(name_, data);
  EXPECT_EQ(file_error, fault_case.error) << save_reason(file_error);
  EXPECT_EQ(saved, fault_case.error == 0 ? 1 : 0);
  EXPECT_TRUE(read_whole(name_) == (fault_case.error == 0 ? data : "the old file"));
  EXPECT_EQ(stat_of(name_).st_mode & 07777, 0640u);
  EXPECT_EQ(scratch_.names(), std::vector<std::string>{"data.bin"});
  bool named = path == SavePath::kFallback || fault_case.faults.link_error;
  EXPECT_EQ(faults.nameless_files, path == SavePath::kNameless ? 1 : 0) << "the path taken";
  EXPECT_GE(faults.named_files, named ? 1 : 0) << "the path taken";
  EXPECT_LE(faults.named_files, named ? 1 : 0) << "the path taken";
}

// Without an old file, a failure leaves no file at all.
TEST_P(SaveFaultTest, EndsWithNoFileOrTheWholeNewOne) {
  auto [path, fault_case] = GetParam();
  fault_case.faults.refuse_nameless = path == SavePath::kFallback;
  std::string data = counting_bytes(200000);
  put_faults_in(fault_case.faults);
  EXPECT_EQ(save(name_, data), fault_case.error == 0 ? 1 : 0);
  if (fault_case.error == 0) {
    EXPECT_TRUE(read_whole(name_) == data);
    EXPECT_EQ(scratch_.names(), std::vector<std::string>{"data.bin"});
  } else {
    EXPECT_EQ(scratch_.names(), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveFaultTest,
                         testing::Combine(testing::Values(SavePath::kNameless, SavePath::kFallback),
                                          testing::ValuesIn(fault_cases())),
                         [](const testing::TestParamInfo<SaveFaultTest::ParamType>& case_info) {
                           return std::string(std::get<0>(case_info.param) == SavePath::kNameless
                                                  ? "nameless_"
                                                  : "fallback_") +
                                  std::get<1>(case_info.param).label;
                         });

// A save that a test stops half way in a child process, at the first write
// on the fallback path or once the nameless file has its temporary name on
// the other, until the test
// sends it a signal or lets it go on.
struct Stop {
  int told = -1;   // written to once the save stands still
  int go_on = -1;  // read from until the test lets it go on
};

Stop stop;

void stand_still() {
  static bool stood = false;
  if (stood)
    return;
  stood = true;
  char byte = 1;
  if (write(stop.told, &byte, 1) != 1)
    _exit(4);
  // Returns when the test lets the save go on, or when a signal the program
  // handles comes in.
  ssize_t ignored = read(stop.go_on, &byte, 1);
  (void)ignored;
}

ssize_t stopping_write(int handle, const void* data, size_t length) {
  ssize_t moved = write(handle, data, (length + 1) / 2);
  stand_still();
  return moved;
}

// The nameless file is closed once it has its temporary name.
int stopping_close(int handle) {
  if (handle == faults.temp_handle)
    stand_still();
  return fault_close(handle);
}

// Tells the test that the save reached its rename, then waits for its kill.
int stop_before_rename = -1;

int stopping_renameat(int, const char*, int, const char*) {
  char byte = 1;
  if (write(stop_before_rename, &byte, 1) != 1)
    _exit(4);
  for (;;)
    pause();
}

volatile sig_atomic_t handled = 0;
void note_signal(int) { handled = 1; }

enum class Disposition { kDefault, kIgnored, kHandled };

struct InterruptCase {
  SavePath path;
  int signal;
  Disposition disposition;
};

std::string label_of(const InterruptCase& interrupt) {
  std::string label = interrupt.path == SavePath::kNameless ? "nameless_" : "fallback_";
  label += sigabbrev_np(interrupt.signal);
  if (interrupt.disposition == Disposition::kIgnored)
    label += "_ignored";
  if (interrupt.disposition == Disposition::kHandled)
    label += "_handled";
  return label;
}

void PrintTo(const InterruptCase& interrupt, std::ostream* out) { *out << label_of(interrupt); }

class SaveInterruptTest : public SaveTest, public testing::WithParamInterface<InterruptCase> {};

// A real signal to a real process half way through a save: the program ends
// by the signal (or goes on, where it ignores or handles it) and leaves the
// old file whole and no temporary file; an ignored signal lets the save
// finish, a handled one makes it fail with EINTR.
TEST_P(SaveInterruptTest, LeavesNoTemporaryFile) {
  const InterruptCase& interrupt = GetParam();
  ASSERT_TRUE(write_whole(name_, "the old file"));
  std::string data = counting_bytes(200000);
  int told[2], go_on[2];
  ASSERT_EQ(pipe(told), 0);
  ASSERT_EQ(pipe(go_on), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    stop = {told[1], go_on[0]};
    Faults wanted;
    wanted.refuse_nameless = interrupt.path == SavePath::kFallback;
    put_faults_in(wanted);
    if (interrupt.path == SavePath::kFallback)
      save_system().write = stopping_write;
    else
      save_system().close = stopping_close;
    if (interrupt.disposition == Disposition::kIgnored)
      signal(interrupt.signal, SIG_IGN);
    if (interrupt.disposition == Disposition::kHandled) {
      struct sigaction action = {};
      action.sa_handler = note_signal;
      sigaction(interrupt.signal, &action, nullptr);
    }
    int saved = save(name_, data);
    bool as_expected = interrupt.disposition == Disposition::kHandled
                           ? saved == 0 && file_error == EINTR && handled
                           : saved == 1;
    if (!as_expected)
      fprintf(stderr, "child: saved %d, %s\n", saved, save_reason(file_error));
    _exit(as_expected ? 0 : 1);
  }
  close(told[1]);
  close(go_on[0]);
  char byte;
  ASSERT_EQ(read(told[0], &byte, 1), 1) << "the save did not reach its stop";
  EXPECT_TRUE(scratch_.names().size() == 2 || interrupt.path == SavePath::kFallback)
      << "the nameless file has its temporary name at the stop";
  ASSERT_EQ(kill(child, interrupt.signal), 0);
  if (interrupt.disposition != Disposition::kDefault) {
    // Only once the signal has come in (the handler ran, or the signal was
    // dropped), lest the save go on before it.
    // A handled signal may already have let the save end, and the child
    // with it: then nothing reads the byte.
    usleep(50000);
    sighandler_t old_pipe = signal(SIGPIPE, SIG_IGN);
    ssize_t ignored = write(go_on[1], &byte, 1);
    (void)ignored;
    signal(SIGPIPE, old_pipe);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(told[0]);
  close(go_on[1]);
  if (interrupt.disposition == Disposition::kDefault) {
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), interrupt.signal);
  } else {
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  bool finished = interrupt.disposition == Disposition::kIgnored;
  EXPECT_TRUE(read_whole(name_) == (finished ? data : "the old file"));
  EXPECT_EQ(scratch_.names(), std::vector<std::string>{"data.bin"});
}

std::vector<InterruptCase> interrupt_cases() {
  std::vector<InterruptCase> cases;
  for (SavePath path : {SavePath::kFallback, SavePath::kNameless}) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
      cases.push_back({path, signal, Disposition::kDefault});
    cases.push_back({path, SIGHUP, Disposition::kIgnored});
    cases.push_back({path, SIGINT, Disposition::kHandled});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, SaveInterruptTest, testing::ValuesIn(interrupt_cases()),
                         [](const testing::TestParamInfo<InterruptCase>& case_info) {
                           return label_of(case_info.param);
                         });

// What a save may leave in a file that was in play: its old content or the
// whole block, never the block over the old content's start.
bool whole_or_old(const std::string& content, const std::string& old, const std::string& block) {
  return content == old || content == block;
}

// A swap of the target that the test makes just before the saver's first
// open for writing, after it looked at the name.
std::function<void()> swap_before_open;
bool swapped = false;

void swap_once(int flags) {
  if (!swapped && (flags & O_ACCMODE) == O_WRONLY && !(flags & O_CREAT) && (flags & O_TMPFILE) != O_TMPFILE) {
    swapped = true;
    swap_before_open();
  }
}

int swapping_open(const char* name, int flags, mode_t mode) {
  swap_once(flags);
  return open(name, flags, mode);
}

int swapping_openat(int folder, const char* name, int flags, mode_t mode) {
  swap_once(flags);
  return openat(folder, name, flags, mode);
}

struct SwapCase {
  std::string label;
  std::function<void(const ScratchFolder&)> lay_out;
  std::function<void(const ScratchFolder&)> swap;
  std::string target;  // given to the saver
  std::string victim;  // where the plain file elsewhere/victim is after the swap
};

void PrintTo(const SwapCase& swap_case, std::ostream* out) { *out << swap_case.label; }

class SaveSwapTest : public SaveTest, public testing::WithParamInterface<SwapCase> {};

const std::string kVictimContent(40000, 'V');

// The saver decides on what it opened, not on what the name was when it
// looked: a device or FIFO it checked is written straight through, and a
// plain file that took its place is never written over from its start.
TEST_P(SaveSwapTest, AFileSwappedInAfterTheLookIsNotWrittenOver) {
  const SwapCase& swap_case = GetParam();
  fs::create_directory(scratch_.path("elsewhere"));
  ASSERT_TRUE(write_whole(scratch_.path("elsewhere/victim"), kVictimContent));
  swap_case.lay_out(scratch_);
  swap_before_open = [&] { swap_case.swap(scratch_); };
  swapped = false;
  save_system().open = swapping_open;
  save_system().openat = swapping_openat;
  save_system().reader_wait_ms = 50;
  std::string block = counting_bytes(32768);
  save(scratch_.path(swap_case.target), block);
  EXPECT_TRUE(swapped) << "the saver opened nothing for writing";
  std::string content = read_whole(scratch_.path(swap_case.victim));
  EXPECT_TRUE(whole_or_old(content, kVictimContent, block))
      << content.size() << " bytes, starting " << content.substr(0, 8);
}

std::vector<SwapCase> swap_cases() {
  return {SwapCase{"link_to_the_null_device_becomes_a_link_to_a_file",
                   [](const ScratchFolder& s) { ASSERT_EQ(symlink("/dev/null", s.path("T").c_str()), 0); },
                   [](const ScratchFolder& s) {
                     ASSERT_EQ(symlink("elsewhere/victim", s.path("T.new").c_str()), 0);
                     ASSERT_EQ(rename(s.path("T.new").c_str(), s.path("T").c_str()), 0);
                   },
                   "T", "elsewhere/victim"},
          SwapCase{"fifo_becomes_a_file",
                   [](const ScratchFolder& s) { ASSERT_EQ(mkfifo(s.path("T").c_str(), 0600), 0); },
                   [](const ScratchFolder& s) {
                     ASSERT_EQ(rename(s.path("elsewhere/victim").c_str(), s.path("T").c_str()), 0);
                   },
                   "T", "T"},
          SwapCase{"fifo_becomes_a_link_to_a_file",
                   [](const ScratchFolder& s) { ASSERT_EQ(mkfifo(s.path("T").c_str(), 0600), 0); },
                   [](const ScratchFolder& s) {
                     ASSERT_EQ(symlink("elsewhere/victim", s.path("T.new").c_str()), 0);
                     ASSERT_EQ(rename(s.path("T.new").c_str(), s.path("T").c_str()), 0);
                   },
                   "T", "elsewhere/victim"},
          SwapCase{"folder_of_the_device_becomes_a_folder_with_a_file",
                   [](const ScratchFolder& s) {
                     fs::create_directory(s.path("dev"));
                     ASSERT_EQ(symlink("/dev/null", s.path("dev/T").c_str()), 0);
                     fs::create_directory(s.path("other"));
                     ASSERT_EQ(symlink("../elsewhere/victim", s.path("other/T").c_str()), 0);
                   },
                   [](const ScratchFolder& s) {
                     fs::rename(s.path("dev"), s.path("gone"));
                     fs::rename(s.path("other"), s.path("dev"));
                   },
                   "dev/T", "elsewhere/victim"}};
}

INSTANTIATE_TEST_SUITE_P(Swaps, SaveSwapTest, testing::ValuesIn(swap_cases()),
                         [](const testing::TestParamInfo<SwapCase>& case_info) {
                           return case_info.param.label;
                         });

// A swap the test makes at each writability probe of a plain file that the
// saver looked at, until it has made as many as it was told to.
std::function<void(int)> swap_at_probe;
int probe_swaps_left = 0;
int probe_swaps_made = 0;

int probe_swapping_openat(int folder, const char* name, int flags, mode_t mode) {
  bool probe = (flags & O_ACCMODE) == O_WRONLY && (flags & O_NOFOLLOW) && !(flags & O_CREAT) &&
               (flags & O_TMPFILE) != O_TMPFILE;
  if (probe && probe_swaps_left > 0) {
    --probe_swaps_left;
    swap_at_probe(probe_swaps_made++);
  }
  return openat(folder, name, flags, mode);
}

struct ProbeSwapCase {
  std::string label;
  int swaps;
  std::function<void(const ScratchFolder&, int swap)> swap;
  int saved;  // what the save returns
  std::function<void(const ScratchFolder&, const std::string& block)> check;
};

void PrintTo(const ProbeSwapCase& probe_case, std::ostream* out) { *out << probe_case.label; }

class SaveProbeSwapTest : public SaveTest, public testing::WithParamInterface<ProbeSwapCase> {};

// What the probe opens must be the file that was looked at, through no
// link; anything else there is a change, looked at again a few times, and
// the save then acts on what it finds, or is refused once it has looked
// often enough.
TEST_P(SaveProbeSwapTest, AChangeAtTheProbeIsLookedAtAgain) {
  const ProbeSwapCase& probe_case = GetParam();
  ASSERT_TRUE(write_whole(scratch_.path("T"), "old"));
  ASSERT_EQ(chmod(scratch_.path("T").c_str(), 0644), 0);
  swap_at_probe = [&](int swap) { probe_case.swap(scratch_, swap); };
  probe_swaps_left = probe_case.swaps;
  probe_swaps_made = 0;
  save_system().openat = probe_swapping_openat;
  std::string block = counting_bytes(5000);
  EXPECT_EQ(save(scratch_.path("T"), block), probe_case.saved) << save_reason(file_error);
  EXPECT_EQ(probe_swaps_made, probe_case.swaps);
  probe_case.check(scratch_, block);
}

std::vector<ProbeSwapCase> probe_swap_cases() {
  auto file_with_mode = [](const ScratchFolder& s, const std::string& content, mode_t mode) {
    ASSERT_TRUE(write_whole(s.path("T.new"), content));
    ASSERT_EQ(chmod(s.path("T.new").c_str(), mode), 0);
    ASSERT_EQ(rename(s.path("T.new").c_str(), s.path("T").c_str()), 0);
  };
  return {ProbeSwapCase{"a_link_to_the_same_file", 1,
                        [](const ScratchFolder& s, int) {
                          ASSERT_EQ(rename(s.path("T").c_str(), s.path("T.orig").c_str()), 0);
                          ASSERT_EQ(symlink("T.orig", s.path("T").c_str()), 0);
                        },
                        1,
                        [](const ScratchFolder& s, const std::string& block) {
                          EXPECT_EQ(link_body(s.path("T")), "T.orig");
                          EXPECT_TRUE(read_whole(s.path("T.orig")) == block);
                        }},
          ProbeSwapCase{"a_plain_file_of_another_mode", 1,
                        [=](const ScratchFolder& s, int) { file_with_mode(s, "other", 0600); }, 1,
                        [](const ScratchFolder& s, const std::string& block) {
                          EXPECT_TRUE(read_whole(s.path("T")) == block);
                          EXPECT_EQ(stat_of(s.path("T")).st_mode & 07777, 0600u);
                        }},
          ProbeSwapCase{"a_new_plain_file_at_every_look", 4,
                        [=](const ScratchFolder& s, int swap) {
                          file_with_mode(s, "swap " + std::to_string(swap), 0600);
                        },
                        0,
                        [](const ScratchFolder& s, const std::string&) {
                          EXPECT_EQ(file_error, EAGAIN) << save_reason(file_error);
                          EXPECT_EQ(read_whole(s.path("T")), "swap 3");
                          EXPECT_EQ(s.names(), std::vector<std::string>{"T"});
                        }}};
}

INSTANTIATE_TEST_SUITE_P(Swaps, SaveProbeSwapTest, testing::ValuesIn(probe_swap_cases()),
                         [](const testing::TestParamInfo<ProbeSwapCase>& case_info) {
                           return case_info.param.label;
                         });

// A swap the test makes once, after the saver found a link in the chain and
// before it reads the link: the name is no link any more, or is gone.
std::function<void()> swap_before_reading_link;

bool swap_then_unprotected() {
  if (swap_before_reading_link) {
    swap_before_reading_link();
    swap_before_reading_link = nullptr;
  }
  return false;
}

TEST_F(SaveTest, ALinkThatChangesBeforeItIsReadIsLookedAtAgain) {
  struct Case {
    const char* label;
    std::function<void()> swap;
    std::string left;  // what the name holds after the save
  };
  std::string target = scratch_.path("T");
  std::string victim = scratch_.path("victim");
  std::string block = counting_bytes(3000);
  Case cases[] = {{"a plain file in the link's place",
                   [&] {
                     ASSERT_TRUE(write_whole(target + ".new", "plain"));
                     ASSERT_EQ(rename((target + ".new").c_str(), target.c_str()), 0);
                   },
                   block},
                  {"the link removed", [&] { ASSERT_EQ(unlink(target.c_str()), 0); }, block}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(write_whole(victim, kVictimContent));
    unlink(target.c_str());
    ASSERT_EQ(symlink("victim", target.c_str()), 0);
    swap_before_reading_link = c.swap;
    save_system().links_protected = swap_then_unprotected;
    EXPECT_EQ(save(target, block), 1) << save_reason(file_error);
    EXPECT_EQ(swap_before_reading_link, nullptr) << "the saver read no link";
    EXPECT_TRUE(read_whole(target) == c.left);
    EXPECT_TRUE(read_whole(victim) == kVictimContent);
  }
}

// A second save of the same name that runs while the first one's temporary
// file waits for its rename takes that file for a live one: the first
// save's lock is held until its rename, on either kind of temporary file.
std::string other_save_target;
bool other_save_done = false;

int rename_after_another_save(int from_folder, const char* from, int to_folder, const char* to) {
  if (!other_save_done) {
    other_save_done = true;
    pid_t child = fork();
    if (child == 0) {
      save_system() = real_save_system();
      std::string other = counting_bytes(100);
      _exit(save(other_save_target, other) == 1 ? 0 : 1);
    }
    int status = -1;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other save failed";
  }
  return renameat(from_folder, from, to_folder, to);
}

TEST_F(SaveTest, AnotherSaveOfTheNameLeavesTheTemporaryFileAlone) {
  for (bool nameless : {true, false}) {
    SCOPED_TRACE(nameless ? "nameless temporary file" : "named temporary file");
    faults = Faults();
    faults.refuse_nameless = !nameless;
    save_system().openat = fault_openat;
    save_system().renameat = rename_after_another_save;
    other_save_target = name_;
    other_save_done = false;
    std::string block = counting_bytes(20000);
    EXPECT_EQ(save(name_, block), 1) << save_reason(file_error);
    EXPECT_TRUE(other_save_done);
    EXPECT_EQ(faults.nameless_files, nameless ? 1 : 0);
    EXPECT_TRUE(read_whole(name_) == block);
    EXPECT_EQ(scratch_.names(), std::vector<std::string>{"data.bin"});
  }
}

// The saver's opens for writing made slower, to widen any gap between a
// look and an open in which a swap could land.
int slow_open(const char* name, int flags, mode_t mode) {
  if ((flags & O_ACCMODE) == O_WRONLY)
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  return open(name, flags, mode);
}

int slow_openat(int folder, const char* name, int flags, mode_t mode) {
  if ((flags & O_ACCMODE) == O_WRONLY)
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  return openat(folder, name, flags, mode);
}

// The same with real swaps: a thread turns the name back and forth between
// a link to the null device and a link to a plain file while saves go on.
TEST_F(SaveTest, AFileSwappedInDuringSavesIsNeverWrittenOver) {
  save_system().open = slow_open;
  save_system().openat = slow_openat;
  fs::create_directory(scratch_.path("elsewhere"));
  std::string victim = scratch_.path("elsewhere/victim");
  ASSERT_TRUE(write_whole(victim, kVictimContent));
  std::string target = scratch_.path("T");
  ASSERT_EQ(symlink("/dev/null", target.c_str()), 0);
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    std::string next = scratch_.path("T.next");
    for (bool to_file = true; !done; to_file = !to_file) {
      if (symlink(to_file ? "elsewhere/victim" : "/dev/null", next.c_str()) == 0)
        rename(next.c_str(), target.c_str());
    }
  });
  std::string block = counting_bytes(32768);
  constexpr int kSaves = 300;
  int damaged = 0;
  for (int i = 0; i < kSaves; ++i) {
    save(target, block);
    if (!whole_or_old(read_whole(victim), kVictimContent, block)) {
      ++damaged;
      ASSERT_TRUE(write_whole(victim, kVictimContent));
    }
  }
  done = true;
  swapper.join();
  EXPECT_EQ(damaged, 0) << "of " << kSaves << " saves";
}

// A link is followed from the folder that holds it, however long the two
// together, as the system follows it.
TEST_F(SaveTest, FollowsALinkLongerThanAPathWithItsFolder) {
  std::string deep = scratch_.root().string();
  while (deep.size() < 3000) {
    deep += "/" + std::string(200, 'd');
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  }
  ASSERT_TRUE(write_whole(deep + "/end", "old"));
  std::string body;
  while (body.size() < 1500)
    body += "./";
  body += "end";
  std::string link = deep + "/link";
  ASSERT_EQ(symlink(body.c_str(), link.c_str()), 0);
  ASSERT_GT(deep.size() + 1 + body.size(), static_cast<size_t>(PATH_MAX));
  EXPECT_EQ(save(link, "new"), 1) << save_reason(file_error);
  EXPECT_EQ(read_whole(deep + "/end"), "new");
  EXPECT_EQ(link_body(link), body);
}

// A save killed before its rename leaves its temporary file; the next save
// of that name removes it, and only a file that is one: the user's own
// plain file of the name's pattern that no live writer holds.
TEST_F(SaveTest, RemovesTheLeftoversOfEarlierSavesOfTheName) {
  for (const char* name :
       {".data.bin.abcdef", ".data.bin.XYZ123", ".data.bin.locked", ".data.bin.abc", ".data.bin.abcdefg",
        ".data.bin.ab-def", ".other.bin.abcdef", "data.bin.abcdef", ".data.bin.linked"})
    ASSERT_TRUE(write_whole(scratch_.path(name), "left"));
  ASSERT_EQ(symlink(".data.bin.abcdef", scratch_.path(".data.bin.symlnk").c_str()), 0);
  fs::create_directory(scratch_.path(".data.bin.folder"));
  ASSERT_EQ(link(scratch_.path(".data.bin.linked").c_str(), scratch_.path("hard").c_str()), 0);
  int live = open(scratch_.path(".data.bin.locked").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  ASSERT_EQ(flock(live, LOCK_EX), 0);
  std::vector<std::string> kept = {".data.bin.ab-def",
                                   ".data.bin.abc",
                                   ".data.bin.abcdefg",
                                   ".data.bin.folder",
                                   ".data.bin.linked",
                                   ".data.bin.locked",
                                   ".data.bin.symlnk",
                                   ".other.bin.abcdef",
                                   "data.bin",
                                   "data.bin.abcdef",
                                   "hard"};
  if (running_as_root()) {
    ASSERT_TRUE(write_whole(scratch_.path(".data.bin.strang"), "left"));
    ASSERT_EQ(chown(scratch_.path(".data.bin.strang").c_str(), kStranger, kStranger), 0);
    kept.insert(kept.begin() + 6, ".data.bin.strang");
  }
  for (bool nameless : {true, false}) {
    SCOPED_TRACE(nameless ? "nameless" : "fallback");
    save_system().openat = nameless ? real_save_system().openat : refuse_nameless;
    ASSERT_EQ(save(name_, "new"), 1) << save_reason(file_error);
    EXPECT_EQ(scratch_.names(), kept);
  }
  close(live);
  EXPECT_EQ(read_whole(name_), "new");
}

// The same after a real kill in the instant between the temporary name and
// the rename.
TEST_F(SaveTest, ASaveKilledBeforeItsRenameLeavesNothingAfterTheNext) {
  for (SavePath path : {SavePath::kNameless, SavePath::kFallback}) {
    ScratchFolder scratch;
    std::string name = scratch.path("data.bin");
    ASSERT_TRUE(write_whole(name, "old"));
    int told[2];
    ASSERT_EQ(pipe(told), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(told[0]);
      Faults wanted;
      wanted.refuse_nameless = path == SavePath::kFallback;
      put_faults_in(wanted);
      stop_before_rename = told[1];
      save_system().renameat = stopping_renameat;
      save(name, "killed");
      _exit(1);
    }
    close(told[1]);
    char byte;
    ASSERT_EQ(read(told[0], &byte, 1), 1) << "the save did not reach its rename";
    close(told[0]);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(scratch.names().size(), 2u) << "the kill left the temporary file";
    EXPECT_EQ(read_whole(name), "old");
    ASSERT_EQ(save(name, "new"), 1) << save_reason(file_error);
    EXPECT_EQ(scratch.names(), std::vector<std::string>{"data.bin"});
    EXPECT_EQ(read_whole(name), "new");
  }
}

// The handles synced after the rename: the folder's alone, which makes the
// rename last.
std::vector<int> synced_after_rename;
struct stat synced_folder;
int renamed_in = -1;

int note_fsync(int handle) {
  if (renamed_in >= 0) {
    synced_after_rename.push_back(handle);
    fstat(handle, &synced_folder);
  }
  return fsync(handle);
}

int note_renameat(int from_folder, const char* from, int to_folder, const char* to) {
  int renamed = renameat(from_folder, from, to_folder, to);
  if (renamed == 0)
    renamed_in = to_folder;
  return renamed;
}

TEST_F(SaveTest, SyncsTheFolderAfterTheRename) {
  for (bool nameless : {true, false}) {
    SCOPED_TRACE(nameless ? "nameless" : "fallback");
    synced_after_rename.clear();
    renamed_in = -1;
    save_system().openat = nameless ? real_save_system().openat : refuse_nameless;
    save_system().fsync = note_fsync;
    save_system().renameat = note_renameat;
    ASSERT_EQ(save(name_, "new"), 1) << save_reason(file_error);
    ASSERT_GE(renamed_in, 0);
    ASSERT_EQ(synced_after_rename, std::vector<int>{renamed_in});
    EXPECT_TRUE(same_inode(synced_folder, stat_of(scratch_.root().string())));
  }
}

// A user who may not give a file away but is in its group keeps the group.
TEST_F(SaveTest, KeepsTheGroupWhereTheOwnerCannotBeKept) {
  if (!running_as_root())
    GTEST_SKIP() << "needs root to become another user";
  constexpr gid_t kShared = 5678;
  ASSERT_EQ(chmod(scratch_.root().c_str(), 0777), 0);
  ASSERT_TRUE(write_whole(name_, "old"));
  ASSERT_EQ(chown(name_.c_str(), 0, kShared), 0);
  ASSERT_EQ(chmod(name_.c_str(), 0666), 0);
  EXPECT_TRUE(as_nobody([&] { return save(name_, "new") == 1; }, {kShared}));
  EXPECT_EQ(read_whole(name_), "new");
  struct stat info = stat_of(name_);
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_gid, kShared);
  EXPECT_EQ(info.st_mode & 07777, 0666u);
}

// A name right under the root: its folder is "/", which the test's table
// hands the scratch folder for, so that the real root is never touched.
std::string stand_in_root;
std::vector<std::string> absolute_opens;

int root_in_scratch(int folder, const char* name, int flags, mode_t mode) {
  if (name[0] != '/')
    return openat(folder, name, flags, mode);
  absolute_opens.push_back(name);
  if (std::string(name) == "/" && (flags & O_DIRECTORY))
    return open(stand_in_root.c_str(), flags, mode);
  errno = ENOENT;
  return -1;
}

TEST_F(SaveTest, ANameUnderTheRootIsSavedInTheRoot) {
  stand_in_root = scratch_.root().string();
  save_system().openat = root_in_scratch;
  for (const char* content : {"new", "newer"}) {
    absolute_opens.clear();
    ASSERT_EQ(save("/data.bin", content), 1) << save_reason(file_error);
    EXPECT_EQ(read_whole(name_), content);
    EXPECT_EQ(scratch_.names(), std::vector<std::string>{"data.bin"});
    EXPECT_EQ(absolute_opens, (std::vector<std::string>{"/data.bin", "/"}));
  }
}

}  // namespace
