// kelmo's text-file rules written out plainly, one byte at a time, for the
// targets to hold the real readers against.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"

inline constexpr std::size_t kModelLineLimit = 255;

// The lines a reader returns: a line ends at CR LF, at LF and at a lone CR,
// byte 26 ends the text, and each line keeps its first `limit` bytes. A
// leading UTF-8 byte-order mark is no part of the text. A last line without a
// line end counts; nothing after the last line end is no line.
FUZZ_MODEL_CODE inline std::vector<std::string> ModelLines(std::string_view file, std::size_t limit = kModelLineLimit) {
  std::vector<std::string> lines;
  std::string line;
  bool in_line = false;
  if (file.starts_with("\xEF\xBB\xBF")) file.remove_prefix(3);
  for (std::size_t i = 0; i < file.size(); ++i) {
    const char c = file[i];
    if (c == 26) break;
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      in_line = false;
      if (c == '\r' && i + 1 < file.size() && file[i + 1] == '\n') ++i;
      continue;
    }
    in_line = true;
    if (line.size() < limit) line += c;
  }
  if (in_line) lines.push_back(line);
  return lines;
}

inline std::string ModelUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

inline std::string ModelTrimBlanks(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  return std::string(text.substr(begin, end - begin));
}
