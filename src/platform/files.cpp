#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/paths.h"
#include "platform/run_error.h"
#include "platform/system_calls.h"

namespace {

constexpr char kEndOfText = 26;
// Appending looks this far back from the end for an end-of-text byte.
constexpr std::int64_t kAppendCutWindow = 128;

// The operation and the file as the run-time error report names them.
struct FileReport {
  std::string_view Operation;
  std::string_view Name;
  [[noreturn]] void Fail(int errno_value, FileStep step) const { ThrowFileError(errno_value, step, Operation, Name); }
};

// Ends an open that has already succeeded: the descriptor goes, the report stays.
[[noreturn]] void CloseAndFail(int& fd, const FileReport& report, FileStep step) {
  int problem = CloseKeepingErrno(fd);
  fd = -1;
  report.Fail(problem, step);
}

// Opened without blocking, so that a FIFO with nobody at its other end cannot
// hang the run at the open; blocking again for the reads and writes after it.
bool ClearNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// The descriptor of `name` opened with `flags`, and its `info`. Anything but a
// regular file is refused at the open, as a folder should be, not left to fail
// at the first read or write: a device or pipe could feed lines forever or
// never end, and a pipe nobody reads would swallow the tagline or block the
// write forever.
int OpenRegularFile(std::string_view name, int flags, const FileReport& report, struct stat& info) {
  int fd = OpenPath(ResolvePath(name), flags | O_NONBLOCK);
  if (fd < 0) report.Fail(errno, FileStep::Open);
  if (fstat(fd, &info) != 0 || !ClearNonBlocking(fd)) CloseAndFail(fd, report, FileStep::Open);
  if (!S_ISREG(info.st_mode)) {
    errno = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
    CloseAndFail(fd, report, FileStep::Open);
  }
  return fd;
}

}  // namespace

bool FileExists(std::string_view name) {
  if (name.empty()) return false;
  const std::string path = ResolvePath(name);
  if (path.find('\0') != std::string::npos) return false;
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // Non-blocking still, in case a FIFO took the file's place since the stat.
  int fd = OpenPath(path, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// ---- OpenFile ----

OpenFile::~OpenFile() {
  if (Fd >= 0) close(Fd);
}

void OpenFile::Fail(int errno_value, FileStep step) const {
  ThrowFileError(errno_value, step, Operation.View(), Name.View());
}

void OpenFile::Close() {
  if (Fd < 0) return;
  const int closing = Fd;
  Fd = -1;
  if (!CloseReported(closing)) Fail(errno, FileStep::Write);
}

// ---- TextFileReader ----

TextFileReader::TextFileReader(std::string_view name, std::string_view operation, ReadWatch* watch,
                               CharsetDetector* detector)
    : file_(name, operation), buffer_(new char[kTextBlockSize]), watch_(watch), detector_(detector) {
  struct stat info;
  file_.Fd = OpenRegularFile(name, O_RDONLY, FileReport{operation, name}, info);
}

TextFileReader::~TextFileReader() = default;

bool TextFileReader::Fill() {
  if (ended_) return false;
  ssize_t n;
  do {
    n = read(file_.Fd, buffer_.get(), kTextBlockSize);
  } while (n < 0 && errno == EINTR);
  if (n < 0) file_.Fail(errno, FileStep::Read);
  begin_ = 0;
  end_ = static_cast<std::size_t>(n);
  if (n == 0) ended_ = true;
  unwatched_ += end_;
  if (watch_ != nullptr && unwatched_ >= kReadWatchEvery) {
    unwatched_ = 0;
    watch_->WhileReading();
  }
  if (at_start_ && std::string_view(buffer_.get(), end_).starts_with(kByteOrderMark)) begin_ = kByteOrderMark.size();
  at_start_ = false;
  if (detector_ != nullptr) {
    // Up to the end of the text: what follows a byte 26 is never read as text.
    const void* eot = std::memchr(buffer_.get(), kEndOfText, end_);
    const std::size_t text =
        eot != nullptr ? static_cast<std::size_t>(static_cast<const char*>(eot) - buffer_.get()) : end_;
    detector_->Feed(std::string_view(buffer_.get(), text));
    if (eot != nullptr) detector_ = nullptr;
  }
  if (begin_ == end_) return Fill();  // a file of nothing but the mark
  return n > 0;
}

bool TextFileReader::AtEnd() {
  if (ended_) return true;
  if (begin_ == end_ && !Fill()) return true;
  if (buffer_[begin_] == kEndOfText) ended_ = true;
  return ended_;
}

void TextFileReader::SkipLineFeed() {
  // The LF of a CR LF may be the first byte of the next block.
  if (begin_ == end_ && !Fill()) return;
  if (buffer_[begin_] == '\n') ++begin_;
}

TextLine TextFileReader::ReadLine() {
  TextLine line;
  while (!ended_) {
    if (begin_ == end_ && !Fill()) break;
    const char* start = buffer_.get() + begin_;
    const std::size_t available = end_ - begin_;
    const char* cr = static_cast<const char*>(std::memchr(start, '\r', available));
    const std::size_t span = cr != nullptr ? static_cast<std::size_t>(cr - start) : available;
    if (const char* eot = static_cast<const char*>(std::memchr(start, kEndOfText, span))) {
      line.Append(std::string_view(start, static_cast<std::size_t>(eot - start)));
      begin_ += static_cast<std::size_t>(eot - start);
      ended_ = true;
      break;
    }
    // Append keeps the first 1,020 bytes; the rest of a longer line is passed over here.
    line.Append(std::string_view(start, span));
    begin_ += span;
    if (cr != nullptr) {
      ++begin_;
      SkipLineFeed();
      break;
    }
  }
  return line;
}

namespace {

const char* LastCr(const char* from, const char* to) {
  return static_cast<const char*>(memrchr(from, '\r', static_cast<std::size_t>(to - from)));
}

// The last non-empty line of a text fed in blocks, kept across the blocks'
// boundaries: only the lines that end in a block are looked at, from its last
// CR backwards, so a block of a thousand lines costs a few scans.
class LastLineScan {
 public:
  // [from, to) is the next part of the text, without any byte 26.
  void Feed(const char* from, const char* to) {
    if (open_follows_cr_ && from < to) {
      // The LF of a CR LF split between two blocks.
      if (*from == '\n') ++from;
      open_follows_cr_ = false;
    }
    const char* last_cr = LastCr(from, to);
    if (last_cr == nullptr) {
      open_.Append(std::string_view(from, static_cast<std::size_t>(to - from)));
      return;
    }
    TakeLastLineEndingAt(from, last_cr);
    // The line after the last CR runs on into the next block, or is the unended last line.
    open_.Clear();
    const char* rest = last_cr + 1;
    if (rest == to) {
      open_follows_cr_ = true;
      return;
    }
    if (*rest == '\n') ++rest;
    open_.Append(std::string_view(rest, static_cast<std::size_t>(to - rest)));
  }

  // At the end of the text an unended last line counts as a line.
  ShortString<255> Result() const { return open_.empty() ? last_ : open_; }

 private:
  // Steps back over the empty lines ("" or the LF of a CR LF) that end at or
  // before `line_end` to the last non-empty one; the first line of the block
  // continues the open line, which may be the one.
  void TakeLastLineEndingAt(const char* from, const char* line_end) {
    while (const char* previous_cr = LastCr(from, line_end)) {
      const char* start = previous_cr + 1;
      if (start < line_end && *start == '\n') ++start;
      if (start < line_end) {
        last_.Assign(std::string_view(start, static_cast<std::size_t>(line_end - start)));
        return;
      }
      line_end = previous_cr;
    }
    open_.Append(std::string_view(from, static_cast<std::size_t>(line_end - from)));
    if (!open_.empty()) last_ = open_;
  }

  ShortString<255> last_;         // the last non-empty line ended by a CR
  ShortString<255> open_;         // the first bytes of the line not yet ended
  bool open_follows_cr_ = false;  // the open line has no byte yet and starts right after a CR
};

}  // namespace

ShortString<255> TextFileReader::ReadLastNonEmptyLine() {
  // ReadLine leaves the reader at the start of a line, its LF already passed.
  LastLineScan scan;
  while (!ended_) {
    if (begin_ == end_ && !Fill()) break;
    const char* from = buffer_.get() + begin_;
    const char* to = buffer_.get() + end_;
    if (const void* eot = std::memchr(from, kEndOfText, end_ - begin_)) {
      to = static_cast<const char*>(eot);
      ended_ = true;
    }
    begin_ = static_cast<std::size_t>(to - buffer_.get());
    scan.Feed(from, to);
  }
  return scan.Result();
}

// ---- TextFileAppender ----

TextFileAppender::TextFileAppender(std::string_view name, std::string_view operation) : file_(name, operation) {
  const FileReport report{operation, name};
  struct stat info;
  // Read as well as written: the end of the file is read for the cut.
  file_.Fd = OpenRegularFile(name, O_RDWR, report, info);

  const std::int64_t size = info.st_size;
  const std::int64_t from = size > kAppendCutWindow ? size - kAppendCutWindow : 0;
  char tail[kAppendCutWindow];
  std::size_t got = 0;
  if (!ReadFully(file_.Fd, tail, static_cast<std::size_t>(size - from), from, got))
    CloseAndFail(file_.Fd, report, FileStep::Read);
  std::int64_t position = from + static_cast<std::int64_t>(got);
  if (const void* eot = std::memchr(tail, kEndOfText, got)) {
    position = from + (static_cast<const char*>(eot) - tail);
    if (!TruncateFile(file_.Fd, position)) CloseAndFail(file_.Fd, report, FileStep::Write);
  }
  if (lseek(file_.Fd, static_cast<off_t>(position), SEEK_SET) < 0) CloseAndFail(file_.Fd, report, FileStep::Write);
  position_ = position;
}

std::string TextFileAppender::Tail(std::size_t count) {
  const std::int64_t from =
      position_ > static_cast<std::int64_t>(count) ? position_ - static_cast<std::int64_t>(count) : 0;
  std::string tail(static_cast<std::size_t>(position_ - from), '\0');
  std::size_t got = 0;
  if (file_.Fd < 0 || !ReadFully(file_.Fd, tail.data(), tail.size(), from, got)) file_.Fail(errno, FileStep::Read);
  tail.resize(got);
  return tail;
}

TextFileAppender::~TextFileAppender() = default;

void TextFileAppender::Write(std::string_view text) {
  if (file_.Fd < 0) file_.Fail(EBADF, FileStep::Write);
  // What reached the file before a failure stays in it.
  if (!WriteAll(file_.Fd, text)) file_.Fail(errno, FileStep::Write);
}

void TextFileAppender::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TextFileAppender::Close() { file_.Close(); }

// ---- ByteFile ----

ByteFile::ByteFile(std::string_view name, std::string_view operation) : file_(name, operation) {
  // Read and write even when only reading will be needed: a read-only file is
  // refused here, before anything about it is decided.
  file_.Fd = OpenPath(ResolvePath(name), O_RDWR);
  if (file_.Fd < 0) FileReport{operation, name}.Fail(errno, FileStep::Open);
}

ByteFile::~ByteFile() = default;

std::int64_t ByteFile::Size() {
  struct stat info;
  if (file_.Fd < 0 || fstat(file_.Fd, &info) != 0) file_.Fail(errno, FileStep::Read);
  return info.st_size;
}

void ByteFile::ReadAt(std::int64_t offset, char* into, std::size_t count) {
  std::size_t got = 0;
  if (file_.Fd < 0 || offset < 0 || !ReadFully(file_.Fd, into, count, offset, got) || got < count)
    file_.Fail(errno, FileStep::Read);
}

void ByteFile::Truncate(std::int64_t size) {
  if (file_.Fd < 0 || size < 0 || !TruncateFile(file_.Fd, size)) file_.Fail(errno, FileStep::Write);
}

void ByteFile::Close() { file_.Close(); }
