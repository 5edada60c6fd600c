#include "store/tagline_edit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "os/descriptor.h"
#include "os/run_error.h"
#include "os/system_calls.h"
#include "store/tagfile_access.h"
#include "store/tagfile_rewrite.h"

LineChange DeletingLine(const LinePlace& line, std::string_view shown) {
  return {line, shown, {line.Begin, line.Next, {}}};
}

LineChange DeletingEntry(const LinePlace& line, std::string_view shown, const ByteRange& entry) {
  return {line, shown, {entry.From, entry.To, {}}};
}

LineChange ReplacingLine(const LinePlace& line, std::string_view shown, std::string_view text) {
  return {line, shown, {line.Begin, line.End, text}};
}

namespace {

bool IsLineEnd(std::string_view bytes) { return bytes.empty() || bytes == "\r" || bytes == "\n" || bytes == "\r\n"; }

// The line still holds the bytes the list read from it: the tagline's text
// first, as long as it was, and the line end it had.
bool LineAsRead(const FileReport& report, int fd, const LineChange& change) {
  const LinePlace& line = change.Line;
  if (line.Begin < 0 || line.End < line.Begin || line.Next < line.End || line.Next - line.End > 2) return false;
  if (line.End - line.Begin < static_cast<std::int64_t>(change.Shown.size())) return false;
  std::string bytes(change.Shown.size(), '\0');
  std::size_t got = 0;
  if (!ReadFully(fd, bytes.data(), bytes.size(), line.Begin, got)) report.Fail(errno, FileStep::Read);
  if (got != bytes.size() || bytes != change.Shown) return false;
  std::string line_end(static_cast<std::size_t>(line.Next - line.End), '\0');
  if (!ReadFully(fd, line_end.data(), line_end.size(), line.End, got)) report.Fail(errno, FileStep::Read);
  return got == line_end.size() && IsLineEnd(line_end);
}

// The bytes from splice.From on, written into the file itself, and the file
// cut to its new length. A run stopped halfway may leave part of the tail
// twice, never a byte of it lost; only files that cannot be replaced are
// written this way.
void WriteInPlace(const FileReport& report, int fd, const TagfileSplice& splice) {
  struct stat info;
  if (fstat(fd, &info) != 0) report.Fail(errno, FileStep::Read);
  std::string tail(splice.Inserted);
  const std::size_t kept = tail.size();
  tail.resize(kept + static_cast<std::size_t>(info.st_size - splice.To));
  std::size_t got = 0;
  if (!ReadFully(fd, tail.data() + kept, tail.size() - kept, splice.To, got) || got != tail.size() - kept)
    report.Fail(errno, FileStep::Read);
  if (!WriteAllAt(fd, tail, splice.From) || !TruncateFile(fd, splice.From + static_cast<std::int64_t>(tail.size())) ||
      fsync(fd) != 0)
    report.Fail(errno, FileStep::Write);
}

}  // namespace

LineChanged ChangeTaglineLine(std::string_view name, const FileStamp& read_as, const LineChange& change,
                              std::string_view operation, ReadWatch* watch, std::chrono::milliseconds lock_wait) {
  const FileReport report{operation, name};
  const auto deadline = std::chrono::steady_clock::now() + lock_wait;
  std::string target(name);
  if (const int problem = FollowLinks(target)) report.Fail(problem, FileStep::Open);
  const Descriptor file(OpenPath(target, O_RDWR | O_NOFOLLOW | O_NONBLOCK));
  if (!file.IsOpen()) {
    // Gone, or a link put in its place: not the file the list was read from.
    if (errno == ENOENT || errno == ELOOP) return LineChanged::FileChanged;
    report.Fail(errno, FileStep::Open);
  }
  const int fd = file.Get();
  struct stat info;
  if (fstat(fd, &info) != 0) report.Fail(errno, FileStep::Open);
  if (!S_ISREG(info.st_mode)) return LineChanged::FileChanged;
  if (!LockAsNamed(fd, target, deadline, watch, report, info)) return LineChanged::FileChanged;
  const FileStamp stamp = StampOf(info);
  const TagfileSplice& splice = change.Splice;
  if (!(stamp == read_as) || splice.From < 0 || splice.To < splice.From || splice.To > stamp.Size ||
      !LineAsRead(report, fd, change))
    return LineChanged::FileChanged;
  if (info.st_nlink == 1) {
    // The in-place write keeps every byte only where the file does not grow.
    const FullDisk full_disk = splice.Inserted.size() <= static_cast<std::size_t>(splice.To - splice.From)
                                   ? FullDisk::InPlace
                                   : FullDisk::Fails;
    switch (RewriteTagfile(fd, target, stamp, splice, full_disk, report)) {
      case Rewrite::Done:
        return LineChanged::Done;
      case Rewrite::FileChanged:
        return LineChanged::FileChanged;
      case Rewrite::InPlaceInstead:
        break;
    }
  }
  WriteInPlace(report, fd, splice);
  return LineChanged::Done;
}
