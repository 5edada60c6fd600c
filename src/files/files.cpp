#include "files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "os/run_error.h"
#include "os/signals.h"
#include "os/system_calls.h"

namespace {

// Appending looks this far back from the end for an end-of-text byte.
constexpr std::int64_t kAppendCutWindow = 128;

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
Descriptor OpenRegularFile(std::string_view name, int flags, const FileReport& report, struct stat& info) {
  Descriptor file(OpenPath(std::string(name), flags | O_NONBLOCK));
  if (!file.IsOpen()) report.Fail(errno, FileStep::Open);
  if (fstat(file.Get(), &info) != 0 || !ClearNonBlocking(file.Get())) report.Fail(errno, FileStep::Open);
  if (!S_ISREG(info.st_mode)) report.Fail(S_ISDIR(info.st_mode) ? EISDIR : EACCES, FileStep::Open);
  return file;
}

}  // namespace

bool IsRegularFile(std::string_view name) {
  if (name.empty()) return false;
  const std::string path(name);
  if (path.find('\0') != std::string::npos) return false;
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FileExists(std::string_view name) {
  if (!IsRegularFile(name)) return false;
  // Non-blocking still, in case a FIFO took the file's place since the stat.
  return Descriptor(OpenPath(std::string(name), O_RDONLY | O_NONBLOCK)).IsOpen();
}

void CheckWritable(std::string_view name, std::string_view operation) {
  OpenFile file(name, operation);
  struct stat info;
  file.Fd = OpenRegularFile(name, O_WRONLY, FileReport{operation, name}, info);
}

// ---- OpenFile ----

void OpenFile::Fail(int errno_value, FileStep step) const {
  ThrowFileError(errno_value, step, Operation.View(), Name.View());
}

void OpenFile::Close() {
  if (!Fd.Close()) Fail(errno, FileStep::Write);
}

// ---- TextFileReader ----

TextFileReader::TextFileReader(std::string_view name, std::string_view operation, ReadWatch* watch,
                               CharsetDetector* detector)
    : file_(name, operation), buffer_(new char[kTextBlockSize]), watch_(watch), detector_(detector) {
  file_.Fd = OpenRegularFile(name, O_RDONLY, FileReport{operation, name}, opened_as_);
}

TextFileReader::~TextFileReader() = default;

std::string_view LineEndBytes(LineEnd line_end) {
  switch (line_end) {
    case LineEnd::Lf:
      return "\n";
    case LineEnd::Cr:
      return "\r";
    case LineEnd::CrLf:
      break;
  }
  return "\r\n";
}

bool TextFileReader::Fill() {
  if (ended_) return false;
  ssize_t n = ReadBlock();
  if (n < 0) file_.Fail(errno, FileStep::Read);
  block_offset_ += static_cast<std::int64_t>(end_);
  begin_ = 0;
  end_ = static_cast<std::size_t>(n);
  next_cr_ = next_lf_ = kNotSearched;
  if (n == 0) ended_ = true;
  unwatched_ += end_;
  if (watch_ != nullptr && unwatched_ >= kReadWatchEvery) {
    unwatched_ = 0;
    if (!watch_->WhileReading()) {
      stopped_ = ended_ = true;
      end_ = 0;
      return false;
    }
  }
  if (at_start_) {
    // A regular file's first read is its first block whole, or the whole file.
    binary_ = std::memchr(buffer_.get(), 0, std::min(end_, kBinaryProbeBytes)) != nullptr;
    if (std::string_view(buffer_.get(), end_).starts_with(kByteOrderMark)) begin_ = kByteOrderMark.size();
  }
  at_start_ = false;
  const std::size_t text = line_ends_.Feed(std::string_view(buffer_.get() + begin_, end_ - begin_));
  // The byte-order mark as well, which says UTF-8.
  if (detector_ != nullptr) detector_->Feed(std::string_view(buffer_.get(), begin_ + text));
  if (begin_ == end_) return Fill();  // a file of nothing but the mark
  return n > 0;
}

ssize_t TextFileReader::ReadBlock() {
  for (;;) {
    if (watch_ == nullptr) {
      const ssize_t n = read(file_.Get(), buffer_.get(), kTextBlockSize);
      if (n >= 0 || errno != EINTR) return n;
      continue;
    }
    // A read that blocks (a pipe, a /proc file) can be ended by a signal or a key.
    if (!interruptible_) interruptible_.emplace(watch_->InterruptingInput());
    const ssize_t n = interruptible_->Interrupted() ? -1 : read(file_.Get(), buffer_.get(), kTextBlockSize);
    const int problem = n < 0 && interruptible_->Interrupted() ? EINTR : errno;
    if (n > 0) return n;
    const bool interrupted = interruptible_->Interrupted();
    // The end, a failure or an interruption: the signals act as they did before.
    interruptible_.reset();
    if (n == 0) return n;
    if (problem != EINTR) {
      errno = problem;
      return n;
    }
    if (interrupted && !watch_->WhileReading()) {
      stopped_ = true;
      return 0;
    }
  }
}

bool TextFileReader::AtEnd() {
  if (ended_) return true;
  if (begin_ == end_ && !Fill()) return true;
  if (buffer_[begin_] == kEndOfText) ended_ = true;
  return ended_;
}

bool TextFileReader::Binary() {
  if (at_start_) Fill();
  return binary_;
}

bool IsBinaryFile(std::string_view name, std::string_view operation) {
  TextFileReader file(name, operation);
  return file.Binary();
}

std::size_t TextFileReader::Next(char byte, std::size_t& found) {
  if (found == kNotSearched || found < begin_) {
    const void* at = std::memchr(buffer_.get() + begin_, byte, end_ - begin_);
    found = at != nullptr ? static_cast<std::size_t>(static_cast<const char*>(at) - buffer_.get()) : end_;
  }
  return found;
}

bool TextFileReader::SkipLineFeed() {
  // The LF of a CR LF may be the first byte of the next block.
  if (begin_ == end_ && !Fill()) return false;
  if (buffer_[begin_] != '\n') return false;
  ++begin_;
  return true;
}

TextLine TextFileReader::ReadLine() {
  TextLine line;
  last_place_.Begin = Offset();
  bool started = false;
  while (!ended_) {
    if (begin_ == end_ && !Fill()) break;
    if (!started) last_place_.Begin = Offset();
    started = true;
    const char* start = buffer_.get() + begin_;
    const std::size_t line_end = std::min(Next('\r', next_cr_), Next('\n', next_lf_));
    const std::size_t span = line_end - begin_;
    if (const char* eot = static_cast<const char*>(std::memchr(start, kEndOfText, span))) {
      line.Append(std::string_view(start, static_cast<std::size_t>(eot - start)));
      begin_ += static_cast<std::size_t>(eot - start);
      ended_ = true;
      break;
    }
    // Append keeps the first 1,020 bytes; the rest of a longer line is passed over here.
    line.Append(std::string_view(start, span));
    begin_ = line_end;
    if (line_end < end_) {
      last_place_.End = Offset();
      if (buffer_[begin_++] == '\r') SkipLineFeed();
      last_place_.Next = Offset();
      return line;
    }
  }
  last_place_.End = last_place_.Next = Offset();
  return line;
}

namespace {

// The last CR or LF in [from, to), or null.
const char* LastLineEndByte(const char* from, const char* to) {
  const char* lf = static_cast<const char*>(memrchr(from, '\n', static_cast<std::size_t>(to - from)));
  // Only the bytes after the last LF are searched for a CR.
  const char* after_lf = lf != nullptr ? lf + 1 : from;
  const char* cr = static_cast<const char*>(memrchr(after_lf, '\r', static_cast<std::size_t>(to - after_lf)));
  return cr != nullptr ? cr : lf;
}

// The last non-empty line of a text fed in blocks. With CR, LF and CR LF all
// ending lines, a line's bytes are exactly a run of bytes that are neither CR
// nor LF, and an empty line is no run at all: the last non-empty line is the
// last such run, found from the end of each block backwards in a few scans.
class LastLineScan {
 public:
  // [from, to) is the next part of the text, without any byte 26.
  void Feed(const char* from, const char* to) {
    const char* last_end = LastLineEndByte(from, to);
    if (last_end == nullptr) {
      open_.Append(std::string_view(from, static_cast<std::size_t>(to - from)));
      return;
    }
    // The last run that ends in this block, before its last line end.
    const char* run_end = last_end;
    while (run_end > from && IsLineEndByte(run_end[-1])) --run_end;
    if (run_end > from) {
      if (const char* before = LastLineEndByte(from, run_end)) {
        last_.Assign(std::string_view(before + 1, static_cast<std::size_t>(run_end - before - 1)));
      } else {
        // The run began in an earlier block.
        open_.Append(std::string_view(from, static_cast<std::size_t>(run_end - from)));
        last_ = open_;
      }
    } else if (!open_.empty()) {
      last_ = open_;  // the run of earlier blocks ended at this block's first byte
    }
    open_.Assign(std::string_view(last_end + 1, static_cast<std::size_t>(to - last_end - 1)));
  }

  // At the end of the text an unended last line counts as a line.
  ShortString<255> Result() const { return open_.empty() ? last_ : open_; }

 private:
  ShortString<255> last_;  // the last non-empty line that has ended
  ShortString<255> open_;  // the first bytes of the line not yet ended
};

}  // namespace

ShortString<255> TextFileReader::ReadLastNonEmptyLine() {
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
  // One byte more than the window: the byte before an append point at the
  // window's very start tells whether the append starts a line.
  const std::int64_t read_from = from > 0 ? from - 1 : 0;
  char tail[kAppendCutWindow + 1];
  std::size_t got = 0;
  if (!ReadFully(file_.Get(), tail, static_cast<std::size_t>(size - read_from), read_from, got))
    report.Fail(errno, FileStep::Read);
  const std::size_t skipped = static_cast<std::size_t>(from - read_from);
  position_ = read_from + static_cast<std::int64_t>(got);
  if (got > skipped) {
    if (const void* eot = std::memchr(tail + skipped, kEndOfText, got - skipped)) {
      position_ = read_from + (static_cast<const char*>(eot) - tail);
      cut_.assign(static_cast<const char*>(eot),
                  static_cast<std::size_t>(read_from + static_cast<std::int64_t>(got) - position_));
      if (!TruncateFile(file_.Get(), position_)) report.Fail(errno, FileStep::Write);
    }
  }
  if (position_ > read_from) last_byte_ = tail[position_ - read_from - 1];
  if (lseek(file_.Get(), static_cast<off_t>(position_), SEEK_SET) < 0) report.Fail(errno, FileStep::Write);
}

std::string TextFileAppender::Tail(std::size_t count) {
  const std::int64_t from =
      position_ > static_cast<std::int64_t>(count) ? position_ - static_cast<std::int64_t>(count) : 0;
  std::string tail(static_cast<std::size_t>(position_ - from), '\0');
  std::size_t got = 0;
  if (!file_.Fd.IsOpen() || !ReadFully(file_.Get(), tail.data(), tail.size(), from, got))
    file_.Fail(errno, FileStep::Read);
  tail.resize(got);
  return tail;
}

TextFileAppender::~TextFileAppender() { PutBack(); }

void TextFileAppender::PutBack() {
  if (!file_.Fd.IsOpen()) return;
  // The room the append took is given back before the cut bytes need theirs.
  if (TruncateFile(file_.Get(), position_) && WriteAllAt(file_.Get(), cut_, position_)) fsync(file_.Get());
}

void TextFileAppender::PutBackAndFail(int errno_value) {
  PutBack();
  file_.Fail(errno_value, FileStep::Write);
}

std::optional<LineEnd> TextFileAppender::LineEndStyle() {
  if (style_) return *style_;
  // Almost always in the first block; a message without any line end is read
  // once to its append point or its first byte 26, and never held in memory.
  LineEndScan scan;
  std::unique_ptr<char[]> block(new char[kTextBlockSize]);
  for (std::int64_t offset = 0; offset < position_ && !scan.Done();) {
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::int64_t>(position_ - offset, kTextBlockSize));
    std::size_t got = 0;
    if (!ReadFully(file_.Get(), block.get(), wanted, offset, got)) file_.Fail(errno, FileStep::Read);
    if (got == 0) break;
    scan.Feed(std::string_view(block.get(), got));
    offset += static_cast<std::int64_t>(got);
  }
  // A CR right before the append point is a lone CR.
  style_ = scan.Found();
  return *style_;
}

void TextFileAppender::Write(std::string_view text) {
  if (!file_.Fd.IsOpen()) file_.Fail(EBADF, FileStep::Write);
  if (!WriteAll(file_.Get(), text)) PutBackAndFail(errno);
}

void TextFileAppender::WriteLine(std::string_view text, LineEnd line_end) {
  Write(text);
  Write(LineEndBytes(line_end));
}

void TextFileAppender::Close() {
  if (file_.Fd.IsOpen() && fsync(file_.Get()) != 0 && errno != EINVAL) PutBackAndFail(errno);
  file_.Close();
}

// ---- ByteFile ----

ByteFile::ByteFile(std::string_view name, std::string_view operation, ByteAccess access) : file_(name, operation) {
  struct stat info;
  file_.Fd = OpenRegularFile(name, access == ByteAccess::Read ? O_RDONLY : O_RDWR, FileReport{operation, name}, info);
}

ByteFile::~ByteFile() = default;

std::int64_t ByteFile::Size() {
  struct stat info;
  if (!file_.Fd.IsOpen() || fstat(file_.Get(), &info) != 0) file_.Fail(errno, FileStep::Read);
  return info.st_size;
}

void ByteFile::ReadAt(std::int64_t offset, char* into, std::size_t count) {
  std::size_t got = 0;
  if (!file_.Fd.IsOpen() || offset < 0 || !ReadFully(file_.Get(), into, count, offset, got) || got < count)
    file_.Fail(errno, FileStep::Read);
}

void ByteFile::Truncate(std::int64_t size) {
  if (!file_.Fd.IsOpen() || size < 0 || !TruncateFile(file_.Get(), size)) file_.Fail(errno, FileStep::Write);
}

void ByteFile::Close() { file_.Close(); }
