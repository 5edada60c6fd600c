#include "store/tagfile_store.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>

#include "files/file_replacement.h"
#include "files/files.h"
#include "os/descriptor.h"
#include "os/paths.h"
#include "os/read_watch.h"
#include "os/run_error.h"
#include "os/system_calls.h"
#include "store/tagfile_access.h"
#include "store/tagfile_rewrite.h"

namespace {

// A new line gets the file's own line end; a tagfile that is made new gets CR LF.
constexpr std::string_view kNewFileLineEnd = "\r\n";

}  // namespace

// ---- where the new line goes ----

void InsertionScan::Feed(std::string_view block) {
  const std::size_t text = line_ends_.Feed(block);
  const std::string_view fed = block.substr(0, text);
  if (!fed.empty()) last_ = fed.back();
  // Separator lines, for a fortune file's shape. A CR LF split between two
  // blocks ends one line only: the LF after a CR ends nothing more.
  for (std::size_t i = 0; i < fed.size(); ++i) {
    const char c = fed[i];
    if (c == '\n' && (i > 0 ? fed[i - 1] == '\r' : cr_before_)) continue;
    if (IsLineEndByte(c)) {
      EndLine();
    } else if (line_.size() < 2) {
      line_ += c;
    } else {
      line_longer_ = true;
    }
  }
  if (!fed.empty()) cr_before_ = fed.back() == '\r';
  offset_ += static_cast<std::int64_t>(text);
}

void InsertionScan::EndLine() {
  const bool separator = !line_longer_ && (line_ == "%" || line_ == "%%");
  if (separator) last_separator_ = line_;
  if (!line_.empty()) last_line_separator_ = separator ? line_ : std::string();
  line_.clear();
  line_longer_ = false;
}

std::string InsertionScan::InsertedBytes(std::string_view tagline, bool fortune) const {
  const std::string_view line_end = LineEndBytes(line_ends_.Found().value_or(LineEnd::CrLf));
  // The last line, when it has no line end, is a line all the same.
  InsertionScan ended = *this;
  if (!ended.line_.empty()) ended.EndLine();
  std::string bytes;
  if (offset_ > 0 && !IsLineEndByte(last_)) bytes += line_end;
  if (fortune && ended.last_line_separator_.empty()) {
    bytes += ended.last_separator_.empty() ? std::string("%") : ended.last_separator_;
    bytes += line_end;
  }
  bytes += tagline;
  bytes += line_end;
  if (fortune && !ended.last_line_separator_.empty()) {
    bytes += ended.last_line_separator_;
    bytes += line_end;
  }
  return bytes;
}

// ---- the store ----

namespace {

using Clock = std::chrono::steady_clock;

// A store that found the file changed under it (replaced, renamed, or its
// temporary file removed) starts again from the name; this many times at most.
constexpr int kMaxAttempts = 100;
// A rewrite that found the file written to while it copied it (an editor
// saving in place that honours no lock) starts again this many times at
// most, then gives up with nothing changed.
constexpr int kMaxRewrites = 3;

struct Store {
  std::string_view Name;
  std::string_view Operation;
  std::span<const TaglineText> Taglines;
  Clock::time_point Deadline;
  ReadWatch* Watch;
  bool Fortune;
  [[noreturn]] void Fail(int errno_value, FileStep step) const { ThrowFileError(errno_value, step, Operation, Name); }
};

enum class Outcome { Stored, StartAgain };

// Anyone may plant a link in a world-writable sticky folder such as /tmp, so
// such a link is followed only when it belongs to the user or to the folder's
// owner: the rule the kernel applies to the links it follows itself.
bool MayFollow(const std::string& link, const struct stat& link_info) {
  struct stat folder;
  if (stat(FolderOf(link).c_str(), &folder) != 0) return false;
  if ((folder.st_mode & S_ISVTX) == 0 || (folder.st_mode & S_IWOTH) == 0) return true;
  return link_info.st_uid == geteuid() || link_info.st_uid == folder.st_uid;
}

}  // namespace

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
    path = next.starts_with('/') ? next : path.substr(0, FolderPartLength(path)) + next;
  }
  return ELOOP;
}

bool SameFile(const std::string& path, const struct stat& info) {
  struct stat now;
  return lstat(path.c_str(), &now) == 0 && now.st_dev == info.st_dev && now.st_ino == info.st_ino;
}

int LockUntil(int fd, std::chrono::steady_clock::time_point deadline, ReadWatch* watch) {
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
    // ESC here is not taken for a stop: the list is shown, and the wait has its limit.
    if (watch != nullptr) watch->WhileReading();
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

namespace {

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

// Writes `inserted` into the tagfile itself at `offset`, the place of its
// first byte 26. The bytes from the byte 26 on move to their new place first,
// from the end backwards in steps no longer than the move, so that a store
// stopped at any moment leaves every old byte at its old place or at its new
// one. The inserted bytes follow, the first of them last: until it is
// written, the old byte 26 still ends the text where it did. A failure while
// the file grows gives the file back its old length.
void WriteInPlace(const Store& store, int fd, std::int64_t offset, std::string_view inserted) {
  struct stat info;
  if (fstat(fd, &info) != 0) store.Fail(errno, FileStep::Read);
  const std::int64_t old_end = info.st_size;
  const auto shift = static_cast<std::int64_t>(inserted.size());
  std::string piece(static_cast<std::size_t>(shift), '\0');
  for (std::int64_t end = old_end; end > offset;) {
    const std::int64_t length = std::min(shift, end - offset);
    const std::int64_t from = end - length;
    std::size_t got = 0;
    if (!ReadFully(fd, piece.data(), static_cast<std::size_t>(length), from, got) ||
        got != static_cast<std::size_t>(length))
      store.Fail(errno, FileStep::Read);
    if (!WriteAllAt(fd, std::string_view(piece.data(), got), from + shift)) {
      const int problem = errno;
      if (end == old_end) TruncateFile(fd, old_end);
      store.Fail(problem, FileStep::Write);
    }
    end = from;
  }
  if (!WriteAllAt(fd, inserted.substr(1), offset + 1) || !WriteAllAt(fd, inserted.substr(0, 1), offset))
    store.Fail(errno, FileStep::Write);
  if (fsync(fd) != 0) store.Fail(errno, FileStep::Write);
}

// A new line that goes at the end of the tagfile is appended in place, with
// one O_APPEND write under the lock, so the file is never replaced: a writer
// that holds it open (an editor saving in place) loses nothing to kelmo, and
// its ACL, attributes, owner, group, mode and links stay as they are. An
// in-place save made at the same moment may overwrite the new line, never
// the reverse. A write that fails or falls short gives the file back its
// old length.
void AppendAtEnd(const Store& store, int fd, std::string_view inserted) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_APPEND) != 0) store.Fail(errno, FileStep::Write);
  struct stat info;
  if (fstat(fd, &info) != 0) store.Fail(errno, FileStep::Read);
  ssize_t written;
  do {
    written = write(fd, inserted.data(), inserted.size());
  } while (written < 0 && errno == EINTR);
  if (written != static_cast<ssize_t>(inserted.size()) || fsync(fd) != 0) {
    // A short write says no more than that the room ran out.
    const int problem = written >= 0 && written < static_cast<ssize_t>(inserted.size()) ? ENOSPC : errno;
    TruncateFile(fd, info.st_size);
    store.Fail(problem, FileStep::Write);
  }
}

// The most one kernel copy is asked for: the kernel takes less per call anyway.
constexpr std::size_t kKernelCopyStep = std::size_t{1} << 30;

// Copies what it can of the file's bytes from `from` to `to` (to its end when
// `to` is negative) into `out` inside the kernel, so that bytes a scan has
// read do not pass through this process again: page cache to page cache, or
// shared blocks or a copy on the server where the file system can. Only a
// range that lands at the same place within a page as it stands: one shifted
// (the bytes after an insertion) the kernel writes page by page in two
// pieces, slower than the block copy. Returns where it stopped: at `to`, at
// the end of the file, or where the file system could not go on (no such
// copy, a failure), which the block copy then takes up.
std::int64_t CopyInKernel(int in, std::int64_t from, std::int64_t to, int out) {
  const off_t position = lseek(out, 0, SEEK_CUR);
  if (position < 0 || (position - from) % sysconf(_SC_PAGESIZE) != 0) return from;
  loff_t at = from;
  while (to < 0 || at < to) {
    const std::size_t step = to < 0 ? kKernelCopyStep : std::min(static_cast<std::size_t>(to - at), kKernelCopyStep);
    const ssize_t copied = copy_file_range(in, &at, out, nullptr, step, 0);
    if (copied < 0 && errno == EINTR) continue;
    if (copied <= 0) break;
  }
  return at;
}

}  // namespace

Copy CopyRange(int in, std::int64_t from, std::int64_t to, int out) {
  // The block copy ends what the kernel's left: it tells a failed read from a
  // failed write, and it finds the file's end where a kernel copy stopped
  // short without saying why.
  from = CopyInKernel(in, from, to, out);
  if (to >= 0 && from >= to) return Copy::Done;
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

namespace {

// A tagfile missing at store time is made of the whole list, and only where
// no file has appeared under its name meanwhile.
Outcome CreateTagfile(const Store& store, const std::string& target) {
  std::string content;
  content.reserve(store.Taglines.size() * (70 + kNewFileLineEnd.size()));
  for (const TaglineText& tagline : store.Taglines) {
    content += tagline.View();
    content += kNewFileLineEnd;
  }
  ReplaceOptions options;
  options.Mode = ReplaceMode::CreateOnly;
  // No lock is had on a file that is not there yet: a live temporary file of
  // another store making it goes too, whose rename then fails, and that
  // store starts again and finds the file.
  options.Stale = StaleTemps::All;
  // So that the umask (and a folder's default ACL) shape its mode as for any new file.
  options.NewMode = 0666;
  const Replaced replaced = ReplaceFile(
      target, options, [&content](int fd) { return WriteAll(fd, content) ? Content::Written : Content::WriteFailed; });
  if (replaced == Replaced::Done) return Outcome::Stored;
  if (replaced == Replaced::Exists) return Outcome::StartAgain;
  store.Fail(errno, replaced == Replaced::NoNewFile ? FileStep::Open : FileStep::Write);
}

Outcome Attempt(const Store& store, const std::string& resolved, int& rewrites) {
  std::string target = resolved;
  if (const int problem = FollowLinks(target)) store.Fail(problem, FileStep::Open);
  // Opened for writing even where it will be replaced: a read-only tagfile
  // is refused, whatever its folder allows, and the lock needs it.
  const Descriptor file(OpenPath(target, O_RDWR | O_NOFOLLOW | O_NONBLOCK));
  if (!file.IsOpen()) {
    const int problem = errno;
    if (problem == ENOENT) return CreateTagfile(store, target);
    // A link put in the file's place since it was looked at.
    struct stat now;
    if (problem == ELOOP && lstat(target.c_str(), &now) == 0 && S_ISLNK(now.st_mode)) return Outcome::StartAgain;
    store.Fail(problem, FileStep::Open);
  }
  const int fd = file.Get();
  struct stat info;
  if (fstat(fd, &info) != 0) store.Fail(errno, FileStep::Open);
  // A FIFO or a device is no tagfile; O_NONBLOCK kept the open from waiting on one.
  if (!S_ISREG(info.st_mode)) store.Fail(S_ISDIR(info.st_mode) ? EISDIR : EACCES, FileStep::Open);

  if (const int problem = LockUntil(fd, store.Deadline, store.Watch)) store.Fail(problem, FileStep::Open);
  // The name may have been given to another file while this one was waiting.
  if (fstat(fd, &info) != 0) store.Fail(errno, FileStep::Open);
  if (!SameFile(target, info)) return Outcome::StartAgain;
  FileStamp stamp;
  if (!TakeStamp(fd, target, stamp)) store.Fail(errno, FileStep::Read);

  const InsertionScan scan = ScanFile(store, fd);
  const std::string inserted = scan.InsertedBytes(store.Taglines.back().View(), store.Fortune);
  if (!scan.Done()) {
    // What a killed rewrite left goes at the next store, whichever way it stores.
    RemoveTempFilesOf(target, StaleTemps::All);
    AppendAtEnd(store, fd, inserted);
    return Outcome::Stored;
  }
  if (info.st_nlink == 1) {
    // The in-place write gives a file it could not grow its old length
    // back, so a full disk is no reason to give up.
    const TagfileSplice splice{scan.Offset(), scan.Offset(), inserted};
    switch (RewriteTagfile(fd, target, stamp, splice, FullDisk::InPlace, store.Name, store.Operation)) {
      case Rewrite::Done:
        return Outcome::Stored;
      case Rewrite::FileChanged:
        if (++rewrites == kMaxRewrites) store.Fail(EBUSY, FileStep::Open);
        return Outcome::StartAgain;
      case Rewrite::InPlaceInstead:
        break;
    }
  }
  WriteInPlace(store, fd, scan.Offset(), inserted);
  return Outcome::Stored;
}

}  // namespace

void StoreNewTagline(std::string_view name, std::span<const TaglineText> taglines, std::string_view operation,
                     ReadWatch* watch, std::chrono::milliseconds lock_wait, bool fortune) {
  if (taglines.empty()) return;
  const Store store{name, operation, taglines, Clock::now() + lock_wait, watch, fortune};
  // Stored exactly where the name leads: the caller found the file once, as
  // written or without regard to case, and loaded the list from it.
  const std::string path(name);
  int rewrites = 0;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    if (Attempt(store, path, rewrites) == Outcome::Stored) return;
  }
  store.Fail(EAGAIN, FileStep::Open);
}
