/*
 * Builds numbered lines and joins them into tagfile bytes; n below 1 gives no lines, and no lines
 * give an empty string.
 */
#include "support/taglines.h"

std::vector<std::string> NumberedTaglines(int n, std::string_view stem) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back(std::string(stem) + std::to_string(i));
  return lines;
}

std::string TagfileBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}
