#include "store/tagfile_store.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "files/file_replacement.h"
#include "os/descriptor.h"
#include "os/read_watch.h"
#include "os/system_calls.h"
#include "store/tagfile_access.h"
#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using Taglines = std::vector<TaglineText>;
using Names = std::vector<std::string>;

void Store(const std::string& name, std::string_view tagline, std::chrono::milliseconds lock_wait = kStoreLockWait) {
  const Taglines taglines{TaglineText(tagline)};
  StoreNewTagline(name, taglines, "StoreTagfile", nullptr, lock_wait);
}

Names FolderEntries(const char* path = ".") {
  Names names;
  for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct stat StatOf(const char* name) {
  struct stat info {};
  EXPECT_EQ(stat(name, &info), 0) << name;
  return info;
}

std::string NumberedLines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// The tagfile before a store of "new", and after it: the same through a new
// file renamed over the old one and through the old file written in place.
struct ByteCase {
  const char* What;
  std::string Before;
  std::string After;
};

std::vector<ByteCase> ByteCases() {
  using namespace std::string_literals;
  const std::string long_line(300, 'L');
  const std::string big = NumberedLines(1, 12000);  // more than one block of the reader
  return {
      {"a tidy file gets the new line last", "one\r\ntwo\r\n", "one\r\ntwo\r\nnew\r\n"},
      {"an empty file", "", "new\r\n"},
      {"a last line without a line end gets one first", "one\r\ntwo", "one\r\ntwo\r\nnew\r\n"},
      {"blank lines and long lines stay whole", "a\r\n\r\n\r\n" + long_line + "\r\n   \r\n",
       "a\r\n\r\n\r\n" + long_line + "\r\n   \r\nnew\r\n"},
      {"the line goes before a byte 26, what follows stays",
       "a\r\nb\r\n\x1a"
       "after\r\n\x1a",
       "a\r\nb\r\nnew\r\n\x1a"
       "after\r\n\x1a"},
      {"a line cut by a byte 26 is ended first", "a\x1az", "a\r\nnew\r\n\x1az"},
      {"a byte 26 first",
       "\x1a"
       "rest",
       "new\r\n\x1a"
       "rest"},
      {"a long tail after the byte 26", "a\r\n\x1a" + long_line + long_line,
       "a\r\nnew\r\n\x1a" + long_line + long_line},
      {"lone CR lines get a lone CR", "a\r", "a\rnew\r"},
      {"LF lines get an LF", "a\nb\n", "a\nb\nnew\n"},
      {"an unended last LF line gets an LF first", "a\nb", "a\nb\nnew\n"},
      {"the first line end is the file's style", "a\nb\r\n", "a\nb\r\nnew\n"},
      {"a CR LF split between blocks is one line end", "a\r\nb", "a\r\nb\r\nnew\r\n"},
      {"a CR just before a byte 26 is a lone CR", "a\r\x1a\n", "a\rnew\r\x1a\n"},
      {"a line end only after a byte 26 sets no style", "a\x1a\n", "a\r\nnew\r\n\x1a\n"},
      {"NUL bytes stay", "a\0b\r\n"s, "a\0b\r\nnew\r\n"s},
      {"lines past the 920th stay", NumberedLines(1, 1000), NumberedLines(1, 1000) + "new\r\n"},
      {"a file of several blocks", big, big + "new\r\n"},
      {"a byte 26 after several blocks", big + "\x1a" + big, big + "new\r\n\x1a" + big},
  };
}

}  // namespace

// A line that goes at the end is appended to the file itself; one that goes
// before a byte 26 comes with a new file.
TEST(StoreNewTagline, KeepsEveryByteAppendedOrThroughANewFile) {
  ScratchFolder folder;
  for (const ByteCase& c : ByteCases()) {
    SCOPED_TRACE(c.What);
    WriteBytes("tagfile.txt", c.Before);
    const ino_t before = StatOf("tagfile.txt").st_ino;
    Store("tagfile.txt", "new");
    EXPECT_EQ(ReadBytes("tagfile.txt"), c.After);
    EXPECT_EQ(StatOf("tagfile.txt").st_ino != before, c.Before.find('\x1a') != std::string::npos);
    EXPECT_EQ(FolderEntries(), Names{"tagfile.txt"});
  }
}

// A second hard link keeps the file where it is: both names see the new line.
TEST(StoreNewTagline, KeepsEveryByteInPlaceAndAHardLinkSharesIt) {
  ScratchFolder folder;
  for (const ByteCase& c : ByteCases()) {
    SCOPED_TRACE(c.What);
    fs::remove("other-name.txt");
    WriteBytes("tagfile.txt", c.Before);
    fs::create_hard_link("tagfile.txt", "other-name.txt");
    const ino_t before = StatOf("tagfile.txt").st_ino;
    Store("tagfile.txt", "new");
    EXPECT_EQ(ReadBytes("tagfile.txt"), c.After);
    EXPECT_EQ(StatOf("tagfile.txt").st_ino, before);
    EXPECT_EQ(StatOf("other-name.txt").st_ino, before);
    EXPECT_EQ(FolderEntries(), (Names{"other-name.txt", "tagfile.txt"}));
  }
}

// The kernel copies a range that keeps its place within a page; a shifted
// one, and one the kernel will not copy (into a file opened for appending),
// go through blocks of this process. The same bytes every way, across block
// boundaries and past the end of the file.
TEST(CopyRange, TheSameBytesWhetherTheKernelCopiesOrNot) {
  ScratchFolder folder;
  const std::string text = NumberedLines(1, 20000);  // several blocks of the copy
  WriteBytes("from.txt", text);
  const auto size = static_cast<std::int64_t>(text.size());
  const auto block = static_cast<std::int64_t>(kTextBlockSize);
  const Descriptor in(OpenPath("from.txt", O_RDONLY));
  ASSERT_TRUE(in.IsOpen());
  struct Range {
    std::int64_t From, To;
  };
  enum class Way { Kernel, Shifted, Refused };
  for (const Range range :
       std::vector<Range>{{0, -1}, {0, block}, {1, block + 1}, {block - 3, -1}, {100, size + 50}, {size, -1}, {5, 5}}) {
    const std::size_t length = range.To < 0 ? std::string::npos : static_cast<std::size_t>(range.To - range.From);
    for (const Way way : {Way::Kernel, Way::Shifted, Way::Refused}) {
      SCOPED_TRACE(testing::Message() << range.From << " to " << range.To << ", way " << static_cast<int>(way));
      // Before the copy, `out` holds as many bytes as keep the range's place within a page, or one more.
      const std::string head(
          static_cast<std::size_t>(range.From % sysconf(_SC_PAGESIZE)) + (way == Way::Shifted ? 1 : 0), 'h');
      WriteBytes("to.txt", head);
      const Descriptor out(OpenPath("to.txt", way == Way::Refused ? O_WRONLY | O_APPEND : O_WRONLY));
      ASSERT_TRUE(out.IsOpen());
      ASSERT_EQ(lseek(out.Get(), 0, SEEK_END), static_cast<off_t>(head.size()));
      EXPECT_EQ(CopyRange(in.Get(), range.From, range.To, out.Get()), Copy::Done);
      EXPECT_EQ(ReadBytes("to.txt"), head + text.substr(static_cast<std::size_t>(range.From), length));
    }
  }
}

TEST(InsertionScan, TheSameHoweverTheBytesAreSplit) {
  for (const ByteCase& c : ByteCases()) {
    if (c.Before.size() > 5000) continue;
    SCOPED_TRACE(c.What);
    InsertionScan whole;
    whole.Feed(c.Before);
    for (std::size_t size : {1, 2, 3, 7}) {
      InsertionScan pieces;
      for (std::size_t at = 0; at < c.Before.size(); at += size)
        pieces.Feed(std::string_view(c.Before).substr(at, size));
      EXPECT_EQ(pieces.Offset(), whole.Offset()) << size;
      EXPECT_EQ(pieces.InsertedBytes("new"), whole.InsertedBytes("new")) << size;
    }
  }
  // A fortune file's separators, their CR LF split between two blocks.
  for (const std::string before : {"a\r\n%%\r\nb\r\n", "a\r\n%\r\n", "x\r\n%%%\r\ny"}) {
    SCOPED_TRACE(before);
    InsertionScan whole;
    whole.Feed(before);
    for (std::size_t size : {1, 2, 3}) {
      InsertionScan pieces;
      for (std::size_t at = 0; at < before.size(); at += size) pieces.Feed(std::string_view(before).substr(at, size));
      EXPECT_EQ(pieces.InsertedBytes("new", true), whole.InsertedBytes("new", true)) << size;
    }
  }
  InsertionScan no_separator;
  no_separator.Feed("x\r\n%%%\r\ny");
  EXPECT_EQ(no_separator.InsertedBytes("new", true), "\r\n%\r\nnew\r\n");
}

TEST(StoreNewTagline, AMissingTagfileIsMadeOfTheWholeList) {
  ScratchFolder folder;
  const Taglines list{"first", "", "third"};
  const mode_t previous = umask(027);
  StoreNewTagline("tagfile.txt", list, "StoreTagfile");
  umask(previous);
  EXPECT_EQ(ReadBytes("tagfile.txt"), "first\r\n\r\nthird\r\n");
  EXPECT_EQ(StatOf("tagfile.txt").st_mode & 07777, 0640u);

  // Through a link whose file is not there yet: the file is made, the link stays.
  fs::create_directory("real");
  fs::create_symlink("real/later.txt", "later.txt");
  StoreNewTagline("later.txt", list, "StoreTagfile");
  EXPECT_TRUE(fs::is_symlink("later.txt"));
  EXPECT_EQ(ReadBytes("real/later.txt"), "first\r\n\r\nthird\r\n");
  EXPECT_EQ(FolderEntries("real"), Names{"later.txt"});
}

TEST(StoreNewTagline, KeepsModeAndStoresIntoExactlyTheFileNamed) {
  ScratchFolder folder;
  fs::create_directory("tags");
  WriteBytes("tags/fun.txt", "old\r\n");
  WriteBytes("tags/FUN.TXT", "rival\r\n");
  chmod("tags/fun.txt", 0640);
  Store("tags/fun.txt", "new");
  EXPECT_EQ(ReadBytes("tags/fun.txt"), "old\r\nnew\r\n");
  EXPECT_EQ(ReadBytes("tags/FUN.TXT"), "rival\r\n");
  EXPECT_EQ(StatOf("tags/fun.txt").st_mode & 07777, 0640u);
  EXPECT_EQ(FolderEntries("tags"), (Names{"FUN.TXT", "fun.txt"}));
}

TEST(StoreNewTagline, ThroughSymlinksTheirTargetGetsTheLine) {
  ScratchFolder folder;
  fs::create_directory("real");
  WriteBytes("real/tags.txt", "old\r\n");
  fs::create_symlink("real/tags.txt", "tags.txt");
  fs::create_symlink("tags.txt", "chain.txt");
  Store("chain.txt", "new");
  EXPECT_TRUE(fs::is_symlink("tags.txt"));
  EXPECT_TRUE(fs::is_symlink("chain.txt"));
  EXPECT_EQ(ReadBytes("real/tags.txt"), "old\r\nnew\r\n");
  EXPECT_EQ(FolderEntries("real"), Names{"tags.txt"});
}

// A byte 26 tail makes each store below one through a new file.
TEST(StoreNewTagline, RootKeepsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  ScratchFolder folder;
  WriteBytes("tagfile.txt", "old\r\n\x1a");
  ASSERT_EQ(chown("tagfile.txt", 65534, 65534), 0);
  chmod("tagfile.txt", 0600);
  Store("tagfile.txt", "new");
  const struct stat info = StatOf("tagfile.txt");
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadBytes("tagfile.txt"), "old\r\nnew\r\n\x1a");
}

// A user of a shared group stores into the group's tagfile in the group's
// folder: their own file is replaced and keeps the group; another member's
// file cannot be given to its owner by a new file, so it is written in place.
// (A byte 26 tail: a line at the end is appended in place anyway.)
TEST(StoreNewTagline, AGroupMemberKeepsTheTagfilesGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "making users and groups needs root";
  constexpr uid_t kUser = 65534, kOtherUser = 4243;
  constexpr gid_t kUsersOwnGroup = 65534, kSharedGroup = 4242;
  struct Case {
    const char* What;
    uid_t Owner;
    bool Replaced;
  };
  for (const Case c :
       {Case{"the user's own tagfile", kUser, true}, Case{"another member's tagfile", kOtherUser, false}}) {
    SCOPED_TRACE(c.What);
    ScratchFolder folder;
    chmod(".", 0755);
    fs::create_directory("shared");
    ASSERT_EQ(chown("shared", 0, kSharedGroup), 0);
    ASSERT_EQ(chmod("shared", 0775), 0);
    WriteBytes("shared/tagfile.txt", "old\r\n\x1a");
    ASSERT_EQ(chown("shared/tagfile.txt", c.Owner, kSharedGroup), 0);
    ASSERT_EQ(chmod("shared/tagfile.txt", 0664), 0);
    const ino_t before = StatOf("shared/tagfile.txt").st_ino;
    const int status = RunInChild([] {
      const gid_t groups[] = {kSharedGroup};
      if (setgroups(1, groups) != 0 || setresgid(kUsersOwnGroup, kUsersOwnGroup, kUsersOwnGroup) != 0 ||
          setresuid(kUser, kUser, kUser) != 0)
        return kChildCannotRestrict;
      return ErrorCodeOf([] { Store("shared/tagfile.txt", "new"); });
    });
    SKIP_WHEN_RESTRICTED(status);
    EXPECT_EQ(status, 0);
    const struct stat after = StatOf("shared/tagfile.txt");
    EXPECT_EQ(ReadBytes("shared/tagfile.txt"), "old\r\nnew\r\n\x1a");
    EXPECT_EQ(after.st_uid, c.Owner);
    EXPECT_EQ(after.st_gid, kSharedGroup);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    EXPECT_EQ(after.st_ino != before, c.Replaced);
    EXPECT_EQ(FolderEntries("shared"), Names{"tagfile.txt"});
  }
}

namespace {

std::string AttributeOf(const char* name, const char* attribute) {
  char value[256];
  const ssize_t size = getxattr(name, attribute, value, sizeof value);
  return size < 0 ? std::string() : std::string(value, static_cast<std::size_t>(size));
}

DetachedRun RunTool(std::vector<std::string> argv) {
  PtyOptions options;
  options.Argv = std::move(argv);
  return RunWithoutTerminal(options);
}

std::string Acl(const char* name) { return RunTool({"/usr/bin/getfacl", "--omit-header", name}).Out; }

}  // namespace

// A tagfile with a POSIX ACL and a user attribute keeps both, and its group
// bits, whether the line is appended or the file rewritten through a new one.
TEST(StoreNewTagline, KeepsTheAclAndTheExtendedAttributes) {
  if (access("/usr/bin/setfacl", X_OK) != 0) GTEST_SKIP() << "setfacl is missing (package acl, scripts/setup)";
  for (const std::string content : {"old\r\n", "old\r\n\x1a"}) {
    SCOPED_TRACE(content.ends_with('\x1a') ? "rewritten" : "appended");
    ScratchFolder folder;
    WriteBytes("tagfile.txt", content);
    chmod("tagfile.txt", 0640);
    if (setxattr("tagfile.txt", "user.origin", "my own", 6, 0) != 0)
      GTEST_SKIP() << "the file system takes no user attributes: " << std::strerror(errno);
    const DetachedRun set = RunTool({"/usr/bin/setfacl", "-m", "u:65534:rw,m::rw", "tagfile.txt"});
    if (!set.Status.ExitedWith(0)) GTEST_SKIP() << "the file system takes no ACL: " << set.Err;
    const std::string acl = Acl("tagfile.txt");
    const mode_t mode = StatOf("tagfile.txt").st_mode & 07777;
    Store("tagfile.txt", "new");
    EXPECT_EQ(ReadBytes("tagfile.txt").substr(0, 10), "old\r\nnew\r\n");
    EXPECT_EQ(AttributeOf("tagfile.txt", "user.origin"), "my own");
    EXPECT_EQ(Acl("tagfile.txt"), acl);
    EXPECT_EQ(StatOf("tagfile.txt").st_mode & 07777, mode);
    EXPECT_EQ(FolderEntries(), Names{"tagfile.txt"});
  }
}

TEST(StoreNewTagline, OpenErrorsChangeNothing) {
  ScratchFolder folder;
  fs::create_directory("folder");
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  fs::create_symlink("loop", "loop");
  struct Case {
    const char* Name;
    int Code;
  };
  for (const Case c : {Case{"folder", 5}, Case{"fifo", 5}, Case{"nofolder/x.txt", 2}, Case{"loop", 2}}) {
    EXPECT_EQ(ErrorCodeOf([&] { Store(c.Name, "x"); }), c.Code) << c.Name;
  }
  EXPECT_EQ(FolderEntries(), (Names{"fifo", "folder", "loop"}));
  EXPECT_TRUE(fs::is_empty("folder"));
}

// The folder would let a new file take its place; the file's own protection counts.
TEST(StoreNewTagline, AReadOnlyTagfileIsErrorFiveAndUntouched) {
  ScratchFolder folder;
  fs::create_directory("open");
  chmod("open", 0777);
  WriteBytes("open/tagfile.txt", "protected\r\n");
  chmod("open/tagfile.txt", 0444);
  const int status = RunUnprivileged([] { return ErrorCodeOf([] { Store("open/tagfile.txt", "new"); }); });
  SKIP_WHEN_RESTRICTED(status);
  EXPECT_EQ(status, 5);
  EXPECT_EQ(ReadBytes("open/tagfile.txt"), "protected\r\n");
  EXPECT_EQ(FolderEntries("open"), Names{"tagfile.txt"});
}

TEST(StoreNewTagline, AFolderThatTakesNoNewFile) {
  ScratchFolder folder;
  fs::create_directory("shut");
  WriteBytes("shut/tagfile.txt", "old\r\n");
  chmod("shut/tagfile.txt", 0666);
  chmod("shut", 0555);
  const ino_t before = StatOf("shut/tagfile.txt").st_ino;
  const int status = RunUnprivileged([] {
    const int writable = ErrorCodeOf([] { Store("shut/tagfile.txt", "new"); });
    const int missing = ErrorCodeOf([] { Store("shut/missing.txt", "new"); });
    return writable * 10 + missing;
  });
  SKIP_WHEN_RESTRICTED(status);
  EXPECT_EQ(status, 5);  // the writable tagfile stored, the missing one access denied
  EXPECT_EQ(ReadBytes("shut/tagfile.txt"), "old\r\nnew\r\n");
  EXPECT_EQ(StatOf("shut/tagfile.txt").st_ino, before);
}

// A world-writable sticky folder such as /tmp: anyone may plant a link
// there, towards a file of the user's own.
TEST(StoreNewTagline, APlantedSymlinkInAStickyFolderIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
  constexpr uid_t kStranger = 65534, kFolderOwner = 4244;
  struct Case {
    const char* What;
    uid_t FolderOwner;
    uid_t LinkOwner;
    int Code;
  };
  const Case cases[] = {
      {"a stranger's link is refused", 0, kStranger, 5},
      {"the user's own link is followed", kFolderOwner, 0, 0},
      {"the folder owner's link is followed", kFolderOwner, kFolderOwner, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ScratchFolder folder;
    fs::create_directory("sticky");
    ASSERT_EQ(chown("sticky", c.FolderOwner, 0), 0);
    ASSERT_EQ(chmod("sticky", 01777), 0);
    WriteBytes("notes.txt", "my own notes\r\n");
    fs::create_symlink("../notes.txt", "sticky/tagfile.txt");
    ASSERT_EQ(lchown("sticky/tagfile.txt", c.LinkOwner, c.LinkOwner), 0);
    EXPECT_EQ(ErrorCodeOf([] { Store("sticky/tagfile.txt", "new"); }), c.Code);
    EXPECT_EQ(ReadBytes("notes.txt"), c.Code == 0 ? "my own notes\r\nnew\r\n" : "my own notes\r\n");
    EXPECT_EQ(FolderEntries("sticky"), Names{"tagfile.txt"});
  }
}

// A store that was killed left its temporary file; the next store of the
// same tagfile removes it, and nothing else.
TEST(StoreNewTagline, RemovesWhatAKilledStoreLeftBehind) {
  ScratchFolder folder;
  WriteBytes("tagfile.txt", "old\r\n");
  const Names leftovers = {StoreTempName("tagfile.txt", 1), StoreTempName("tagfile.txt", 0xfedcba9876543210)};
  std::string dotted = ".";
  dotted += StoreTempName("tagfile.txt", 1);
  const Names kept = {StoreTempName("other.txt", 1), dotted, StoreTempName("tagfile.txt", 1) + ".bak",
                      ".tagfile.txt.kelmo-0123.tmp", "notes.txt"};
  for (const std::string& name : leftovers) WriteBytes(name, "old\r\nhalf");
  for (const std::string& name : kept) WriteBytes(name, "keep");
  Store("tagfile.txt", "new");
  Names expected = kept;
  expected.push_back("tagfile.txt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderEntries(), expected);
  EXPECT_EQ(ReadBytes("tagfile.txt"), "old\r\nnew\r\n");
}

namespace {

// Writes to `name` until the disk refuses more.
void FillDisk(const char* name) {
  const int fd = open(name, O_WRONLY | O_CREAT | O_APPEND, 0644);
  const std::string page(4096, 'f');
  while (write(fd, page.data(), page.size()) > 0) {
  }
  while (write(fd, "f", 1) > 0) {
  }
  close(fd);
}

}  // namespace

TEST(StoreNewTagline, AFullDisk) {
  ScratchFolder folder;
  fs::create_directory("disk");
  const int status = RunWithSmallDisk("disk", "size=64k", [] {
    // The last page of the file has room for the new line; the disk has none
    // for a new copy: the line goes into the file itself.
    const std::string roomy = std::string(40 * 1024, 't') + "\r\n";
    WriteBytes("disk/tagfile.txt", roomy);
    FillDisk("disk/filler");
    if (ErrorCodeOf([] { Store("disk/tagfile.txt", "new"); }) != 0) return 1;
    if (ReadBytes("disk/tagfile.txt") != roomy + "new\r\n") return 2;
    if (FolderEntries("disk") != Names{"filler", "tagfile.txt"}) return 3;
    // A file that fills its last page: no room at all, and the file stays as it was.
    fs::remove("disk/filler");
    const std::string full_page = std::string(4094, 'p') + "\r\n";
    WriteBytes("disk/tagfile.txt", full_page);
    FillDisk("disk/filler");
    if (ErrorCodeOf([] { Store("disk/tagfile.txt", "new"); }) != 101) return 4;
    if (ReadBytes("disk/tagfile.txt") != full_page) return 5;
    if (FolderEntries("disk") != Names{"filler", "tagfile.txt"}) return 6;
    return 0;
  });
  SKIP_WHEN_RESTRICTED(status);
  EXPECT_EQ(status, 0);
}

// ---- stores at the same moment ----

namespace {

// Holds the write lock of `name` as another store would, until `Release`.
struct LockHolder {
  explicit LockHolder(const char* name) : Fd(open(name, O_RDWR)) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    Locked = Fd >= 0 && fcntl(Fd, F_OFD_SETLK, &lock) == 0;
  }
  ~LockHolder() { Release(); }
  void Release() {
    if (Fd >= 0) close(Fd);
    Fd = -1;
  }
  int Fd;
  bool Locked = false;
};

// Starts a child that stores `tagline` into `name`, waiting `lock_wait` at
// most for the lock; its pid. `inherited`, the test's own lock, is closed in
// the child: its open file description, and so its lock, would otherwise
// live on in the child.
pid_t StartStoring(const std::string& name, const std::string& tagline, int inherited = -1,
                   std::chrono::milliseconds lock_wait = kStoreLockWait) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (inherited >= 0) close(inherited);
    alarm(30);
    _exit(ErrorCodeOf([&] { Store(name, tagline, lock_wait); }));
  }
  return pid;
}

int ExitCodeOf(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

TEST(StoreNewTagline, StoresAtTheSameMomentKeepEveryLine) {
  ScratchFolder folder;
  constexpr int kRounds = 20, kStorers = 6;
  WriteBytes("tagfile.txt", "first\r\n");
  std::vector<std::string> expected_lines = {"first"};
  for (int round = 0; round < kRounds; ++round) {
    std::vector<pid_t> storers;
    for (int i = 0; i < kStorers; ++i) {
      const std::string line = "round " + std::to_string(round) + " storer " + std::to_string(i);
      expected_lines.push_back(line);
      storers.push_back(StartStoring("tagfile.txt", line));
    }
    for (pid_t pid : storers) EXPECT_EQ(ExitCodeOf(pid), 0);
  }
  std::vector<std::string> lines;
  const std::string text = ReadBytes("tagfile.txt");
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a torn last line";
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  std::sort(lines.begin(), lines.end());
  std::sort(expected_lines.begin(), expected_lines.end());
  EXPECT_EQ(lines, expected_lines);
  EXPECT_EQ(FolderEntries(), Names{"tagfile.txt"});
}

// The file a waiting store opened was replaced meanwhile (as an editor saves
// by renaming): once the lock comes, the store goes on with the new file.
TEST(StoreNewTagline, AFileReplacedWhileWaitingForTheLockIsStoredAgainFromTheName) {
  ScratchFolder folder;
  WriteBytes("tagfile.txt", "old\r\n");
  LockHolder holder("tagfile.txt");
  ASSERT_TRUE(holder.Locked);
  const pid_t storer = StartStoring("tagfile.txt", "new", holder.Fd);
  usleep(200'000);  // lets the store open the old file and wait for its lock
  WriteBytes("edited.txt", "old\r\nfrom the editor\r\n");
  ASSERT_EQ(rename("edited.txt", "tagfile.txt"), 0);
  holder.Release();
  EXPECT_EQ(ExitCodeOf(storer), 0);
  EXPECT_EQ(ReadBytes("tagfile.txt"), "old\r\nfrom the editor\r\nnew\r\n");
}

TEST(StoreNewTagline, ALockHeldTooLongIsErrorFiveAndChangesNothing) {
  ScratchFolder folder;
  WriteBytes("tagfile.txt", "old\r\n");
  LockHolder holder("tagfile.txt");
  ASSERT_TRUE(holder.Locked);
  const pid_t storer = StartStoring("tagfile.txt", "new", holder.Fd, std::chrono::milliseconds(50));
  EXPECT_EQ(ExitCodeOf(storer), 5);
  EXPECT_EQ(ReadBytes("tagfile.txt"), "old\r\n");
  EXPECT_EQ(FolderEntries(), Names{"tagfile.txt"});
}

// The run may be ended while the store waits (the terminal's watch acts on a
// signal or on ESC then); nothing has been written by that time.
TEST(StoreNewTagline, TheWatchMayEndTheRunWhileTheStoreWaitsForTheLock) {
  struct EndingWatch : ReadWatch {
    bool WhileReading() override { _exit(42); }
  };
  ScratchFolder folder;
  WriteBytes("tagfile.txt", "old\r\n");
  LockHolder holder("tagfile.txt");
  ASSERT_TRUE(holder.Locked);
  const int fd = holder.Fd;
  const int status = RunInChild([fd] {
    close(fd);
    EndingWatch watch;
    const Taglines taglines{"new"};
    StoreNewTagline("tagfile.txt", taglines, "StoreTagfile", &watch);
    return 0;
  });
  EXPECT_EQ(status, 42);
  EXPECT_EQ(ReadBytes("tagfile.txt"), "old\r\n");
  EXPECT_EQ(FolderEntries(), Names{"tagfile.txt"});
}

// ---- stores killed at any moment ----

namespace {

// Kills a child that stores "line 2", "line 3", ... one after another, at a
// random moment; then returns the tagfile's bytes.
std::string KillWhileStoring(std::mt19937& random, int first_line) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    for (int i = first_line;; ++i) Store("tagfile.txt", "line " + std::to_string(i));
  }
  usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return ReadBytes("tagfile.txt");
}

// The number of whole "line N" lines that `text` begins with, counted from 1.
int WholeLines(std::string_view text, std::string_view& rest) {
  int n = 0;
  for (;;) {
    const std::string line = "line " + std::to_string(n + 1) + "\r\n";
    if (!text.starts_with(line)) break;
    text.remove_prefix(line.size());
    ++n;
  }
  rest = text;
  return n;
}

}  // namespace

// Appended at the end or rewritten through a new file (a byte 26 tail): a
// kill never leaves a torn line, and the next store removes what it left.
TEST(StoreNewTagline, AKilledStoreLeavesTheOldFileOrTheNewOneAndTheNextStoreTidiesUp) {
  for (const std::string tail : {"", "\x1a tail\r\n"}) {
    SCOPED_TRACE(tail.empty() ? "appended" : "rewritten");
    ScratchFolder folder;
    std::mt19937 random(12);
    WriteBytes("tagfile.txt", "line 1\r\n" + tail);
    int lines = 1;
    for (int kill_number = 0; kill_number < 150; ++kill_number) {
      std::string_view rest;
      const std::string text = KillWhileStoring(random, lines + 1);
      const int now = WholeLines(text, rest);
      ASSERT_EQ(rest, tail) << "torn after " << now << " lines";
      ASSERT_GE(now, lines);
      lines = now;
    }
    Store("tagfile.txt", "line " + std::to_string(lines + 1));
    EXPECT_EQ(ReadBytes("tagfile.txt"), NumberedLines(1, lines + 1) + tail);
    EXPECT_EQ(FolderEntries(), (Names{"tagfile.txt"}));
  }
}

// An editor that saves in place (truncates, then writes line by line, and
// honours no lock) while a store runs: the new line may be overwritten, but
// the file always begins with the editor's whole save.
TEST(StoreNewTagline, ASlowInPlaceSaveIsNeverCutByAStore) {
  ScratchFolder folder;
  const std::string saved = NumberedLines(1, 100);
  for (int round = 0; round < 10; ++round) {
    WriteBytes("tagfile.txt", NumberedLines(1, 60));
    std::fflush(nullptr);
    const pid_t editor = fork();
    if (editor == 0) {
      const int fd = open("tagfile.txt", O_WRONLY | O_TRUNC);
      for (int i = 1; i <= 100; ++i) {
        const std::string line = "line " + std::to_string(i) + "\r\n";
        if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(1);
        usleep(100);
      }
      _exit(close(fd));
    }
    usleep(static_cast<useconds_t>(round * 1000));
    Store("tagfile.txt", "new");
    ASSERT_EQ(ExitCodeOf(editor), 0);
    const std::string text = ReadBytes("tagfile.txt");
    EXPECT_EQ(text.substr(0, saved.size()), saved) << "round " << round;
  }
}

// An editor that writes into the tagfile in place while a store copies it
// for a rewrite: the copy is out of date, so it is made again (three times
// at most, then error 5 with nothing changed); the editor's bytes are never lost.
TEST(StoreNewTagline, AFileChangedDuringTheCopyIsStoredAgain) {
  ScratchFolder folder;
  const std::string head = "old\r\n\x1a";
  const std::string tail(8 << 20, 't');
  for (int round = 0; round < 5; ++round) {
    WriteBytes("tagfile.txt", head + tail);
    std::fflush(nullptr);
    const pid_t editor = fork();
    if (editor == 0) {
      const int fd = open("tagfile.txt", O_WRONLY | O_APPEND);
      for (const char* added : {"<first>", "<second>"}) {
        usleep(static_cast<useconds_t>(2000 + round * 3000));
        if (write(fd, added, std::strlen(added)) < 0) _exit(1);
      }
      _exit(close(fd));
    }
    const int code = ErrorCodeOf([] { Store("tagfile.txt", "new"); });
    ASSERT_EQ(ExitCodeOf(editor), 0);
    const std::string text = ReadBytes("tagfile.txt");
    const std::string expected_head = code == 0 ? "old\r\nnew\r\n\x1a" : head;
    EXPECT_TRUE(code == 0 || code == 5) << code;
    EXPECT_EQ(text, expected_head + tail + "<first><second>") << "round " << round << " code " << code;
    EXPECT_EQ(FolderEntries(), Names{"tagfile.txt"});
  }
}

// `part` in `whole` in order, with other bytes between its bytes allowed.
bool IsSubsequence(std::string_view part, std::string_view whole) {
  for (char c : whole)
    if (!part.empty() && part.front() == c) part.remove_prefix(1);
  return part.empty();
}

// Written in place (a second hard link), a kill may cut the new line short,
// but the text before the byte 26 never shows a cut line, and every byte
// after the byte 26 is still there, in order (a stretch of them may be
// there twice).
TEST(StoreNewTagline, AKilledStoreInPlaceKeepsTheTextBeforeTheByte26Whole) {
  ScratchFolder folder;
  std::mt19937 random(34);
  const std::string tail =
      "\x1a"
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz\r\n";
  WriteBytes("tagfile.txt", "line 1\r\n" + tail);
  fs::create_hard_link("tagfile.txt", "link.txt");
  int lines = 1;
  for (int kill_number = 0; kill_number < 150; ++kill_number) {
    std::string_view rest;
    const std::string text = KillWhileStoring(random, lines + 1);
    const int now = WholeLines(text, rest);
    ASSERT_TRUE(rest.starts_with('\x1a')) << "the text ends in a cut line after " << now << " lines";
    ASSERT_TRUE(IsSubsequence(tail, rest))
        << "bytes after the byte 26 are lost: " << testing::PrintToString(std::string(rest));
    ASSERT_GE(now, lines);
    lines = now;
  }
  Store("tagfile.txt", "line " + std::to_string(lines + 1));
  const std::string text = ReadBytes("tagfile.txt");
  EXPECT_EQ(text.substr(0, text.find('\x1a')), NumberedLines(1, lines + 1));
  EXPECT_TRUE(IsSubsequence(tail, text.substr(text.find('\x1a'))));
}
