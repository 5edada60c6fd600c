#include "store/tagfile_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "files/file_replacement.h"
#include "files/files.h"
#include "os/descriptor.h"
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
  FileReport Report;
  std::span<const TaglineText> Taglines;
  Clock::time_point Deadline;
  ReadWatch* Watch;
  bool Fortune;
};

enum class Outcome { Stored, StartAgain };

InsertionScan ScanFile(const Store& store, int fd) {
  InsertionScan scan;
  if (!ReadBlocks(fd, 0, [&](std::string_view block) {
        scan.Feed(block);
        return !scan.Done();
      }))
    store.Report.Fail(errno, FileStep::Read);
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
  if (fstat(fd, &info) != 0) store.Report.Fail(errno, FileStep::Read);
  const std::int64_t old_end = info.st_size;
  const auto shift = static_cast<std::int64_t>(inserted.size());
  std::string piece(static_cast<std::size_t>(shift), '\0');
  for (std::int64_t end = old_end; end > offset;) {
    const std::int64_t length = std::min(shift, end - offset);
    const std::int64_t from = end - length;
    std::size_t got = 0;
    if (!ReadFully(fd, piece.data(), static_cast<std::size_t>(length), from, got) ||
        got != static_cast<std::size_t>(length))
      store.Report.Fail(errno, FileStep::Read);
    if (!WriteAllAt(fd, std::string_view(piece.data(), got), from + shift)) {
      const int problem = errno;
      if (end == old_end) TruncateFile(fd, old_end);
      store.Report.Fail(problem, FileStep::Write);
    }
    end = from;
  }
  if (!WriteAllAt(fd, inserted.substr(1), offset + 1) || !WriteAllAt(fd, inserted.substr(0, 1), offset))
    store.Report.Fail(errno, FileStep::Write);
  if (fsync(fd) != 0) store.Report.Fail(errno, FileStep::Write);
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
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_APPEND) != 0) store.Report.Fail(errno, FileStep::Write);
  struct stat info;
  if (fstat(fd, &info) != 0) store.Report.Fail(errno, FileStep::Read);
  ssize_t written;
  do {
    written = write(fd, inserted.data(), inserted.size());
  } while (written < 0 && errno == EINTR);
  if (written != static_cast<ssize_t>(inserted.size()) || fsync(fd) != 0) {
    // A short write says no more than that the room ran out.
    const int problem = written >= 0 && written < static_cast<ssize_t>(inserted.size()) ? ENOSPC : errno;
    TruncateFile(fd, info.st_size);
    store.Report.Fail(problem, FileStep::Write);
  }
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
  store.Report.Fail(errno, replaced == Replaced::NoNewFile ? FileStep::Open : FileStep::Write);
}

Outcome Attempt(const Store& store, const std::string& resolved, int& rewrites) {
  std::string target = resolved;
  if (const int problem = FollowLinks(target)) store.Report.Fail(problem, FileStep::Open);
  // Opened for writing even where it will be replaced: a read-only tagfile
  // is refused, whatever its folder allows, and the lock needs it.
  const Descriptor file(OpenPath(target, O_RDWR | O_NOFOLLOW | O_NONBLOCK));
  if (!file.IsOpen()) {
    const int problem = errno;
    if (problem == ENOENT) return CreateTagfile(store, target);
    // A link put in the file's place since it was looked at.
    struct stat now;
    if (problem == ELOOP && lstat(target.c_str(), &now) == 0 && S_ISLNK(now.st_mode)) return Outcome::StartAgain;
    store.Report.Fail(problem, FileStep::Open);
  }
  const int fd = file.Get();
  struct stat info;
  if (fstat(fd, &info) != 0) store.Report.Fail(errno, FileStep::Open);
  // A FIFO or a device is no tagfile; O_NONBLOCK kept the open from waiting on one.
  if (!S_ISREG(info.st_mode)) store.Report.Fail(S_ISDIR(info.st_mode) ? EISDIR : EACCES, FileStep::Open);

  if (!LockAsNamed(fd, target, store.Deadline, store.Watch, store.Report, info)) return Outcome::StartAgain;
  const FileStamp stamp = StampOf(info);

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
    switch (RewriteTagfile(fd, target, stamp, splice, FullDisk::InPlace, store.Report)) {
      case Rewrite::Done:
        return Outcome::Stored;
      case Rewrite::FileChanged:
        if (++rewrites == kMaxRewrites) store.Report.Fail(EBUSY, FileStep::Open);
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
  const Store store{{operation, name}, taglines, Clock::now() + lock_wait, watch, fortune};
  // Stored exactly where the name leads: the caller found the file once, as
  // written or without regard to case, and loaded the list from it.
  const std::string path(name);
  int rewrites = 0;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    if (Attempt(store, path, rewrites) == Outcome::Stored) return;
  }
  store.Report.Fail(EAGAIN, FileStep::Open);
}
