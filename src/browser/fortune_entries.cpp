/*
 * Splits a file, fed line by line, into entries and reports those with a single non-blank line.
 * Feed closes an entry at each separator and End closes the last one, both through Close, which
 * records the byte range a delete removes.
 */
#include "browser/fortune_entries.h"

#include <algorithm>

#include "text/blank_lines.h"

bool IsFortuneSeparator(std::string_view line) { return line == "%" || line == "%%"; }

bool FortuneEntries::Feed(std::string_view line, const LinePlace& place) {
  if (entry_begin_ < 0) entry_begin_ = place.Begin;
  fed_end_ = place.Next;
  // Blank lines around an entry's text are no part of its text; a delete
  // takes them with it.
  if (IsWhiteSpaceLine(line)) return false;
  ++non_blank_;
  if (IsFortuneSeparator(line)) {
    ++separators_;
    const bool tagline = Close(entry_begin_, place.Next);
    separator_before_ = place.Begin;
    entry_begin_ = place.Next;
    return tagline;
  }
  if (++entry_lines_ == 1) {
    first_line_ = line;
    first_place_ = place;
    first_is_text_ = !IsRuler(line);
  }
  return false;
}

bool FortuneEntries::End() {
  // With "A" at bytes 0-2, "%" at 2-4 and "B" at 4-6, Feed records 0-4 for A and End 2-6 for B.
  return Close(separator_before_ >= 0 ? separator_before_ : std::max<std::int64_t>(entry_begin_, 0), fed_end_);
}

bool FortuneEntries::Close(std::int64_t from, std::int64_t to) {
  const bool tagline = entry_lines_ == 1 && first_is_text_;
  entry_lines_ = 0;
  if (tagline) closed_entry_ = {from, to};
  return tagline;
}
