// Text and byte files by kelmo's text conventions.
//
// A line ends at CR LF, at LF and at a lone CR, so files from the PC and from
// Linux editors read alike; byte 26 ends the text. Lines are read into
// 255-byte buffers and the rest of a longer line is dropped. A file's
// line-end style is its first line end, and kelmo writes line ends in the
// style of the file it writes to. Files are read in large blocks, never a
// system call per byte, so a message of any size is read in constant memory.
//
// Every failure throws RunError (see run_error.h); `operation` names the
// caller for the report. A path is opened exactly as it is given, of any
// length the system allows: a name from a setting or a tagfile is resolved
// first (ResolvePath in paths.h), the message path never is.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/short_string.h"
#include "os/descriptor.h"
#include "os/read_watch.h"
#include "os/run_error.h"
#include "os/signals.h"
#include "text/charset_detection.h"
#include "text/line_end_scan.h"

// True when `name` is a regular file (or a link to one) that can be opened
// for reading. Never opens a FIFO, device or directory; never throws.
bool FileExists(std::string_view name);
// True when a regular file (or a link to one) lies at `name`, whether or not
// it can be read: nothing is opened. For a file whose presence alone says
// something, as a fortune file's index does.
bool IsRegularFile(std::string_view name);

std::string_view LineEndBytes(LineEnd line_end);

// Opens the file for writing and closes it again, writing nothing: error 5
// when it may not be written, 2 when it is missing. For finding out early,
// before the user has done anything, that a later write would fail.
void CheckWritable(std::string_view name, std::string_view operation);

// Text files are read in blocks of this size: large enough that an ordinary
// message or tagfile is one read, small enough to be the same few pages for a
// file of any size.
inline constexpr std::size_t kTextBlockSize = 64 * 1024;

// A reader with a watch asks it after every this many bytes: a file of an
// ordinary size never, one that could take seconds (a huge sparse file, a
// /proc file without end) a few hundred times a second at most, and the
// watch can stop it.
inline constexpr std::size_t kReadWatchEvery = 1024 * 1024;

// The open descriptor of one of the file classes below, with the operation and
// the file that its failures are reported under. Only those classes use it.
struct OpenFile {
  OpenFile(std::string_view file_name, std::string_view operation_name) : Name(file_name), Operation(operation_name) {}

  [[noreturn]] void Fail(int errno_value, FileStep step) const;
  void Close();  // error 101 when the close fails; nothing when already closed
  int Get() const { return Fd.Get(); }

  Descriptor Fd;  // dropped, it closes without reporting
  ShortString<255> Name;
  ShortString<80> Operation;
};

// Where a line lies in its file: its first byte, the byte after its text
// (its line end, a byte 26, or the end of the file), and the byte after its
// line end (End, where it has none).
struct LinePlace {
  std::int64_t Begin = 0, End = 0, Next = 0;
};

// A line as read: 255 characters of up to 4 bytes. Which set the bytes are in
// is known only once the file is read, so the caller cuts to characters.
using TextLine = ShortString<1020>;

// A file with a NUL byte among its first this many bytes is binary: no
// text file holds one, and an index, an image or a program almost always does.
inline constexpr std::size_t kBinaryProbeBytes = 8192;

class TextFileReader {
 public:
  // Opens for reading: missing is error 2, no access or a directory is 5.
  // Readers inside the full screen pass the console's backend as `watch`.
  // Every byte of the text (up to a byte 26) goes through `detector`, when
  // given, as it is read. A leading UTF-8 byte-order mark is no part of the
  // text.
  TextFileReader(std::string_view name, std::string_view operation, ReadWatch* watch = nullptr,
                 CharsetDetector* detector = nullptr);
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // True at the end of the file or at a byte 26, or once the watch stopped the read.
  bool AtEnd();
  // True when a NUL byte lies among the first kBinaryProbeBytes of the file.
  bool Binary();
  // The watch stopped the read (ESC or Ctrl-C while the full screen runs):
  // what was read is not the whole text.
  bool Stopped() const { return stopped_; }
  // The next line without its line end, cut to 1,020 bytes. A failed read is error 100.
  TextLine ReadLine();
  // The first line end of the text read so far: the file's style, once
  // ReadLine has passed it. None for a text whose only line has no line end.
  std::optional<LineEnd> FirstLineEnd() const { return line_ends_.Found(); }
  // Where the line ReadLine returned last lies in the file, whole, however
  // much of it the line kept.
  LinePlace LastLinePlace() const { return last_place_; }
  // The open file as it was before anything was read from it.
  const struct stat& OpenedAs() const { return opened_as_; }
  // From here to the end of the text: the last non-empty line that ReadLine
  // would return, or empty when there is none; the reader is then at the end.
  // A block costs two or three scans instead of one call per line, which is
  // what a message of millions of lines needs.
  ShortString<255> ReadLastNonEmptyLine();

 private:
  static constexpr std::size_t kNotSearched = static_cast<std::size_t>(-1);
  bool Fill();
  ssize_t ReadBlock();  // read(2) of the next block; 0 as well when the watch stopped it
  bool SkipLineFeed();
  std::size_t Next(char byte, std::size_t& found);
  std::int64_t Offset() const { return block_offset_ + static_cast<std::int64_t>(begin_); }
  OpenFile file_;
  struct stat opened_as_ {};
  std::int64_t block_offset_ = 0;  // where in the file the block starts
  LinePlace last_place_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  // Where the next CR and the next LF of the block are (end_ for none):
  // searched once and kept while the reader passes the lines before them, so
  // a block of LF lines is not searched again for a CR at every line.
  std::size_t next_cr_ = kNotSearched, next_lf_ = kNotSearched;
  bool ended_ = false;  // end of file or byte 26 seen
  bool stopped_ = false;
  ReadWatch* watch_;
  // Armed at the first watched read and kept while the reads go on: arming
  // takes some hundred system calls, too many for every block of a long
  // message. Disarmed at the end of the file, on an interruption, and with
  // the reader; its callers only compute between reads.
  std::optional<InterruptibleRead> interruptible_;
  std::uint64_t unwatched_ = 0;  // bytes read since the watch was last asked
  CharsetDetector* detector_;
  bool at_start_ = true;  // nothing read yet
  bool binary_ = false;
  LineEndScan line_ends_;
};

// Opens the file by TextFileReader's rules and tells whether it is binary.
bool IsBinaryFile(std::string_view name, std::string_view operation);

// An append that is all or nothing: until Close() has made it durable, the
// file can be put back byte for byte as it was before the appender opened it,
// the bytes from a cut byte 26 on included. A failed write or sync puts it
// back before it reports; so does an appender dropped without Close() (an
// exception on the way out, memory running out among them). A signature cut
// halfway would be corrupted mail.
class TextFileAppender {
 public:
  // Opens for writing at the end; when a byte 26 lies within the last 128
  // bytes, the file is first cut at the first such byte.
  TextFileAppender(std::string_view name, std::string_view operation);
  ~TextFileAppender();  // puts the file back unless Close() succeeded
  TextFileAppender(const TextFileAppender&) = delete;
  TextFileAppender& operator=(const TextFileAppender&) = delete;

  // The last `count` bytes before the append position (fewer in a shorter
  // file); error 100 when they cannot be read.
  std::string Tail(std::size_t count);
  // Where appending starts: the file's size after the byte-26 cut.
  std::int64_t Position() const { return position_; }
  // True when the bytes before the append point are none or end with a line
  // end, so that what is written next starts a line of its own.
  bool AtLineStart() const { return position_ == 0 || last_byte_ == '\r' || last_byte_ == '\n'; }
  // The message's style: the first line end among the bytes before the
  // append point; none when they hold none. Read at the first call.
  std::optional<LineEnd> LineEndStyle();

  void Write(std::string_view text);                        // error 101 on a failed write, the file put back
  void WriteLine(std::string_view text, LineEnd line_end);  // text, then the line end
  void Close();  // syncs and closes: error 101 when that fails, the file put back where it still can be

 private:
  [[noreturn]] void PutBackAndFail(int errno_value);
  void PutBack();
  OpenFile file_;
  std::int64_t position_ = 0;                    // the append point
  std::string cut_;                              // the bytes the byte-26 cut took off, from the append point on
  char last_byte_ = 0;                           // the byte before it
  std::optional<std::optional<LineEnd>> style_;  // once read
};

// A file opened by bytes, for reading only or for reading and writing.
enum class ByteAccess { Read, ReadWrite };
class ByteFile {
 public:
  ByteFile(std::string_view name, std::string_view operation, ByteAccess access);
  ~ByteFile();
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  std::int64_t Size();
  // Reads exactly `count` bytes at `offset`; error 100 when they cannot be read.
  void ReadAt(std::int64_t offset, char* into, std::size_t count);
  void Truncate(std::int64_t size);  // error 101 on failure
  void Close();

 private:
  OpenFile file_;
};
