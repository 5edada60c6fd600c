#include "store/tagfile_store.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "files/file_replacement.h"
#include "files/files.h"
#include "os/read_watch.h"
#include "os/run_error.h"
#include "os/system_calls.h"

namespace {

constexpr char kEndOfText = 26;

// ---- line ends ----
//
// A line ends at CR LF, at LF and at a lone CR; a new line gets the file's
// own line end.
bool IsLineEndByte(char c) { return c == '\r' || c == '\n'; }

// A tagfile that is made new gets CR LF line ends.
constexpr std::string_view kNewFileLineEnd = "\r\n";

}  // namespace

// ---- where the new line goes ----

void InsertionScan::Feed(std::string_view block) {
  if (done_ || block.empty()) return;
  const void* end_of_text = std::memchr(block.data(), kEndOfText, block.size());
  const std::size_t text = end_of_text != nullptr
                               ? static_cast<std::size_t>(static_cast<const char*>(end_of_text) - block.data())
                               : block.size();
  const std::string_view fed = block.substr(0, text);
  if (!style_ && cr_ended_block_ && !fed.empty()) {
    style_ = fed[0] == '\n' ? LineEnd::CrLf : LineEnd::Cr;
    cr_ended_block_ = false;
  } else if (!style_) {
    const std::size_t first = fed.find_first_of("\r\n");
    if (first != std::string_view::npos) {
      if (fed[first] == '\n')
        style_ = LineEnd::Lf;
      else if (first + 1 < fed.size())
        style_ = fed[first + 1] == '\n' ? LineEnd::CrLf : LineEnd::Cr;
      else
        cr_ended_block_ = true;
    }
  }
  if (!fed.empty()) last_ = fed.back();
  offset_ += static_cast<std::int64_t>(text);
  done_ = end_of_text != nullptr;
}

std::string InsertionScan::InsertedBytes(std::string_view tagline) const {
  // A CR that the text ends with is a lone CR.
  const std::string_view line_end = LineEndBytes(style_.value_or(cr_ended_block_ ? LineEnd::Cr : LineEnd::CrLf));
  std::string bytes;
  bytes.reserve(tagline.size() + 2 * line_end.size());
  if (offset_ > 0 && !IsLineEndByte(last_)) bytes += line_end;
  bytes += tagline;
  bytes += line_end;
  return bytes;
}

// ---- the store ----

namespace {

using Clock = std::chrono::steady_clock;

// A store that found the file changed under it (replaced, renamed, or its
// temporary file removed) starts again from the name; this many times at most.
constexpr int kMaxAttempts = 100;

struct Store {
  std::string_view Name;
  std::string_view Operation;
  std::span<const TaglineText> Taglines;
  Clock::time_point Deadline;
  ReadWatch* Watch;
  [[noreturn]] void Fail(int errno_value, FileStep step) const { ThrowFileError(errno_value, step, Operation, Name); }
};

enum class Outcome { Stored, StartAgain };

struct Descriptor {
  explicit Descriptor(int value) : Fd(value) {}
  ~Descriptor() {
    if (Fd >= 0) close(Fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Fd;
};

// Anyone may plant a link in a world-writable sticky folder such as /tmp, so
// such a link is followed only when it belongs to the user or to the folder's
// owner: the rule the kernel applies to the links it follows itself.
bool MayFollow(const std::string& link, const struct stat& link_info) {
  struct stat folder;
  if (stat(FolderOf(link).c_str(), &folder) != 0) return false;
  if ((folder.st_mode & S_ISVTX) == 0 || (folder.st_mode & S_IWOTH) == 0) return true;
  return link_info.st_uid == geteuid() || link_info.st_uid == folder.st_uid;
}

// Turns `path` into the file it finally stands for, so that the link itself
// (and every other link to the same file) stays. 0, or the errno of the failure.
int FollowLinks(std::string& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
    if (!MayFollow(path, info)) return EACCES;
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) == sizeof target) return ENAMETOOLONG;
    std::string next(target, static_cast<std::size_t>(length));
    path = next.starts_with('/') ? next : path.substr(0, FolderLength(path)) + next;
  }
  return ELOOP;
}

bool SameFile(const std::string& path, const struct stat& info) {
  struct stat now;
  return lstat(path.c_str(), &now) == 0 && now.st_dev == info.st_dev && now.st_ino == info.st_ino;
}

// Takes the write lock on the whole file, polling until the deadline rather
// than waiting on a signal, which would disturb the terminal's handling of
// its own. Between the polls `watch` may end the run (nothing is written
// yet). 0, or the errno of the failure (EAGAIN when the time ran out).
int LockUntil(int fd, Clock::time_point deadline, ReadWatch* watch) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  int command = F_OFD_SETLK;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (fcntl(fd, command, &lock) == 0) return 0;
    const int problem = errno;
    // A kernel older than open-file-description locks has the process's own.
    if (problem == EINVAL && command == F_OFD_SETLK) {
      command = F_SETLK;
      continue;
    }
    // A file system that keeps no locks at all (an NFS mount without its
    // lock service) is stored into unlocked rather than never.
    if (problem == ENOLCK || problem == EOPNOTSUPP) return 0;
    if (problem != EAGAIN && problem != EACCES && problem != EINTR) return problem;
    if (Clock::now() >= deadline) return EAGAIN;
    if (watch != nullptr) watch->WhileReading();
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

// The file's bytes from `offset` on, a block at a time, until `body` returns
// false or the file ends. False with errno set when a read fails.
template <typename Body>
bool ReadBlocks(int fd, std::int64_t offset, Body body) {
  std::unique_ptr<char[]> block(new char[kTextBlockSize]);
  for (;;) {
    std::size_t got = 0;
    if (!ReadFully(fd, block.get(), kTextBlockSize, offset, got)) return false;
    if (got == 0 || !body(std::string_view(block.get(), got))) return true;
    offset += static_cast<std::int64_t>(got);
  }
}

InsertionScan ScanFile(const Store& store, int fd) {
  InsertionScan scan;
  if (!ReadBlocks(fd, 0, [&](std::string_view block) {
        scan.Feed(block);
        return !scan.Done();
      }))
    store.Fail(errno, FileStep::Read);
  return scan;
}

// Where no new file can stand beside the tagfile, it is written in place.
bool FolderRefusesNewFile(int errno_value) {
  return errno_value == EACCES || errno_value == EPERM || errno_value == EROFS || errno_value == ENOSPC ||
         errno_value == EDQUOT;
}

bool KeepOwnerAndGroup(int fd, const struct stat& old) {
  struct stat now;
  if (fstat(fd, &now) != 0) return false;
  if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return true;
  // Root may give the file away; anyone else may give it a group of their own.
  return fchown(fd, old.st_uid, old.st_gid) == 0;
}

// Writes `inserted` into the tagfile itself at `offset`. The bytes from the
// byte 26 on move to their new place first, from the end backwards in steps
// no longer than the move, so that a store stopped at any moment leaves every
// old byte at its old place or at its new one. The inserted bytes follow, the
// first of them last: until it is written, the old byte 26 still ends the
// text where it did. With no byte 26 the new line is appended, and a store
// stopped then may cut it short. A failure while the file grows gives the
// file back its old length.
void WriteInPlace(const Store& store, int fd, std::int64_t offset, std::string_view inserted) {
  struct stat info;
  if (fstat(fd, &info) != 0) store.Fail(errno, FileStep::Read);
  const std::int64_t old_end = info.st_size;
  const auto shift = static_cast<std::int64_t>(inserted.size());
  auto fail_growing = [&] {
    const int problem = errno;
    TruncateFile(fd, old_end);
    store.Fail(problem, FileStep::Write);
  };
  if (old_end == offset) {
    if (!WriteAllAt(fd, inserted, offset)) fail_growing();
  } else {
    std::string piece(static_cast<std::size_t>(shift), '\0');
    for (std::int64_t end = old_end; end > offset;) {
      const std::int64_t length = std::min(shift, end - offset);
      const std::int64_t from = end - length;
      std::size_t got = 0;
      if (!ReadFully(fd, piece.data(), static_cast<std::size_t>(length), from, got) ||
          got != static_cast<std::size_t>(length))
        store.Fail(errno, FileStep::Read);
      if (!WriteAllAt(fd, std::string_view(piece.data(), got), from + shift)) {
        if (end == old_end) fail_growing();
        store.Fail(errno, FileStep::Write);
      }
      end = from;
    }
    if (!WriteAllAt(fd, inserted.substr(1), offset + 1) || !WriteAllAt(fd, inserted.substr(0, 1), offset))
      store.Fail(errno, FileStep::Write);
  }
  if (fsync(fd) != 0) store.Fail(errno, FileStep::Write);
}

// Copies the tagfile's bytes from `from` to `to` (to its end when `to` is
// negative) into `out`: 0, or the step that failed, with errno set.
enum class Copy { Done, ReadFailed, WriteFailed };
Copy CopyRange(int in, std::int64_t from, std::int64_t to, int out) {
  bool written = true;
  const bool read = ReadBlocks(in, from, [&](std::string_view block) {
    if (to >= 0) block = block.substr(0, static_cast<std::size_t>(std::max<std::int64_t>(to - from, 0)));
    if (block.empty()) return false;
    written = WriteAll(out, block);
    from += static_cast<std::int64_t>(block.size());
    return written;
  });
  if (!read) return Copy::ReadFailed;
  return written ? Copy::Done : Copy::WriteFailed;
}

enum class Replaced { Yes, InPlaceInstead, StartAgain };

// The new content in a temporary file beside the tagfile, synced and given
// the old file's owner, group and mode, renamed over it.
Replaced Replace(const Store& store, int fd, const struct stat& old, const std::string& target, std::int64_t offset,
                 std::string_view inserted) {
  TempFile temp;
  temp.Fd = CreateTempBeside(target, 0600, temp.Path);
  if (temp.Fd < 0) {
    if (FolderRefusesNewFile(errno)) return Replaced::InPlaceInstead;
    store.Fail(errno, FileStep::Open);
  }
  if (!KeepOwnerAndGroup(temp.Fd, old)) return Replaced::InPlaceInstead;
  if (fchmod(temp.Fd, old.st_mode & 07777) != 0) store.Fail(errno, FileStep::Write);

  Copy copy = CopyRange(fd, 0, offset, temp.Fd);
  if (copy == Copy::Done) copy = WriteAll(temp.Fd, inserted) ? CopyRange(fd, offset, -1, temp.Fd) : Copy::WriteFailed;
  if (copy == Copy::Done && fsync(temp.Fd) != 0) copy = Copy::WriteFailed;
  if (copy == Copy::ReadFailed) store.Fail(errno, FileStep::Read);
  if (copy == Copy::WriteFailed) {
    // A disk too full for a whole new copy may still hold the new line.
    if (errno == ENOSPC || errno == EDQUOT) return Replaced::InPlaceInstead;
    store.Fail(errno, FileStep::Write);
  }
  const int closing = temp.Fd;
  temp.Fd = -1;
  if (!CloseReported(closing)) store.Fail(errno, FileStep::Write);

  // Replaced by other means meanwhile (an editor's save): this content is out of date.
  if (!SameFile(target, old)) return Replaced::StartAgain;
  if (rename(temp.Path.c_str(), target.c_str()) != 0) {
    const int problem = errno;
    if (problem == ENOENT) return Replaced::StartAgain;
    // A sticky folder lets a new file be made but not put over another
    // user's file that the user may still write.
    if (problem == EACCES || problem == EPERM) return Replaced::InPlaceInstead;
    store.Fail(problem, FileStep::Write);
  }
  temp.Keep();
  SyncFolder(target);
  return Replaced::Yes;
}

// A tagfile missing at store time is made of the whole list, and only where
// no file has appeared under its name meanwhile.
Outcome CreateTagfile(const Store& store, const std::string& target) {
  std::string content;
  content.reserve(store.Taglines.size() * (70 + kNewFileLineEnd.size()));
  for (const TaglineText& tagline : store.Taglines) {
    content += tagline.View();
    content += kNewFileLineEnd;
  }
  // No lock is had on a file that is not there yet: a live temporary file of
  // another store making it goes too, whose rename then fails, and that
  // store starts again and finds the file.
  RemoveTempFilesOf(target, kEveryTempFile);
  TempFile temp;
  // 0666, so that the umask (and a folder's default ACL) shape its mode as for any new file.
  temp.Fd = CreateTempBeside(target, 0666, temp.Path);
  if (temp.Fd < 0) store.Fail(errno, FileStep::Open);
  if (!WriteAll(temp.Fd, content) || fsync(temp.Fd) != 0) store.Fail(errno, FileStep::Write);
  const int closing = temp.Fd;
  temp.Fd = -1;
  if (!CloseReported(closing)) store.Fail(errno, FileStep::Write);
  if (renameat2(AT_FDCWD, temp.Path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    int problem = errno;
    // A file system without the no-replace rename: a hard link refuses an existing name as well.
    if (problem == EINVAL || problem == ENOSYS) problem = link(temp.Path.c_str(), target.c_str()) == 0 ? 0 : errno;
    if (problem == EEXIST || problem == ENOENT) return Outcome::StartAgain;
    if (problem != 0) store.Fail(problem, FileStep::Write);
  } else {
    temp.Keep();
  }
  SyncFolder(target);
  return Outcome::Stored;
}

Outcome Attempt(const Store& store, const std::string& resolved) {
  std::string target = resolved;
  if (const int problem = FollowLinks(target)) store.Fail(problem, FileStep::Open);
  // Opened for writing even where it will be replaced: a read-only tagfile
  // is refused, whatever its folder allows, and the lock needs it.
  Descriptor file(OpenPath(target, O_RDWR | O_NOFOLLOW | O_NONBLOCK));
  if (file.Fd < 0) {
    const int problem = errno;
    if (problem == ENOENT) return CreateTagfile(store, target);
    // A link put in the file's place since it was looked at.
    struct stat now;
    if (problem == ELOOP && lstat(target.c_str(), &now) == 0 && S_ISLNK(now.st_mode)) return Outcome::StartAgain;
    store.Fail(problem, FileStep::Open);
  }
  struct stat info;
  if (fstat(file.Fd, &info) != 0) store.Fail(errno, FileStep::Open);
  // A FIFO or a device is no tagfile; O_NONBLOCK kept the open from waiting on one.
  if (!S_ISREG(info.st_mode)) store.Fail(S_ISDIR(info.st_mode) ? EISDIR : EACCES, FileStep::Open);

  if (const int problem = LockUntil(file.Fd, store.Deadline, store.Watch)) store.Fail(problem, FileStep::Open);
  // The name may have been given to another file while this one was waiting.
  if (fstat(file.Fd, &info) != 0) store.Fail(errno, FileStep::Open);
  if (!SameFile(target, info)) return Outcome::StartAgain;

  const InsertionScan scan = ScanFile(store, file.Fd);
  const std::string inserted = scan.InsertedBytes(store.Taglines.back().View());
  // Under the tagfile's lock no live store of it has a temporary file.
  RemoveTempFilesOf(target, kEveryTempFile);
  if (info.st_nlink == 1) {
    switch (Replace(store, file.Fd, info, target, scan.Offset(), inserted)) {
      case Replaced::Yes:
        return Outcome::Stored;
      case Replaced::StartAgain:
        return Outcome::StartAgain;
      case Replaced::InPlaceInstead:
        break;
    }
  }
  WriteInPlace(store, file.Fd, scan.Offset(), inserted);
  return Outcome::Stored;
}

}  // namespace

void StoreNewTagline(std::string_view name, std::span<const TaglineText> taglines, std::string_view operation,
                     ReadWatch* watch, std::chrono::milliseconds lock_wait) {
  if (taglines.empty()) return;
  const Store store{name, operation, taglines, Clock::now() + lock_wait, watch};
  // Stored exactly where the name leads: the caller found the file once, as
  // written or without regard to case, and loaded the list from it.
  const std::string path(name);
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    if (Attempt(store, path) == Outcome::Stored) return;
  }
  store.Fail(EAGAIN, FileStep::Open);
}
