// Fortune files: entries between lines that are exactly "%" or "%%". An
// entry of one non-blank line is a tagline; one of several lines is a quote
// or a poem, and no tagline; a separator is never one.
#pragma once

#include <cstdint>
#include <string_view>

#include "files/files.h"
#include "store/tagline_edit.h"
#include "store/tagline_text.h"

bool IsFortuneSeparator(std::string_view line);

// The entries of a file fed line by line, and whether it is a fortune file at
// all: one with an index (NAME.dat) beside it, or one whose separator lines
// are at least three and at least one in ten of its non-blank lines.
class FortuneEntries {
 public:
  explicit FortuneEntries(bool indexed) : indexed_(indexed) {}
  // Feeds the next line, which lies at `place` in the file; true when it
  // closed an entry whose one line is a tagline, which Closed() then holds.
  bool Feed(std::string_view line, const LinePlace& place);
  // After the last line: closes the last entry, like a separator would.
  bool End();
  std::string_view Closed() const { return first_line_.View(); }
  // Where the closed entry's one line lies, and the bytes that go when it is
  // deleted: the entry with the separator after it, or, for the last entry,
  // with the separator before it, so the entries left keep their shape.
  const LinePlace& ClosedLine() const { return first_place_; }
  ByteRange ClosedEntry() const { return closed_entry_; }
  bool IsFortuneFile() const { return indexed_ || (separators_ >= 3 && separators_ * 10 >= non_blank_); }
  // Known to be one before the end: its entries are all that counts.
  bool Indexed() const { return indexed_; }

 private:
  bool Close(std::int64_t from, std::int64_t to);
  bool indexed_;
  long separators_ = 0, non_blank_ = 0;
  int entry_lines_ = 0;         // non-blank lines of the entry being read
  bool first_is_text_ = false;  // its first line says something
  TaglineText first_line_;
  LinePlace first_place_;
  std::int64_t entry_begin_ = -1;       // where the entry being read begins: after the separator before it
  std::int64_t separator_before_ = -1;  // where that separator begins; -1 before the first one
  std::int64_t fed_end_ = 0;            // after the last line fed
  ByteRange closed_entry_;
};
