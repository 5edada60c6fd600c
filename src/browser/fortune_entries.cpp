#include "browser/fortune_entries.h"

#include "text/blank_lines.h"

bool IsFortuneSeparator(std::string_view line) { return line == "%" || line == "%%"; }

bool FortuneEntries::Feed(std::string_view line) {
  // Blank lines around an entry's text are no part of it.
  if (IsWhiteSpaceLine(line)) return false;
  ++non_blank_;
  if (IsFortuneSeparator(line)) {
    ++separators_;
    return Close();
  }
  if (++entry_lines_ == 1) {
    first_line_ = line;
    first_is_text_ = !IsRuler(line);
  }
  return false;
}

bool FortuneEntries::Close() {
  const bool tagline = entry_lines_ == 1 && first_is_text_;
  entry_lines_ = 0;
  return tagline;
}
