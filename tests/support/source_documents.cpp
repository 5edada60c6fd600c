#include "support/source_documents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

std::vector<std::string> SourceLines(std::string_view name) {
  const std::string path = std::string(KELMO_SOURCE_DIR) + "/" + std::string(name);
  std::ifstream in(path);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string Trim(std::string_view text, std::string_view unwanted) {
  const std::size_t first = text.find_first_not_of(unwanted);
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(unwanted) - first + 1));
}

namespace {

std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::stringstream in(row.substr(1));
  for (std::string cell; std::getline(in, cell, '|');) cells.push_back(Trim(cell));
  return cells;
}

}  // namespace

std::vector<std::vector<std::string>> MarkdownTable(const std::vector<std::string>& lines, std::string_view header) {
  std::vector<std::vector<std::string>> rows;
  auto line = std::find(lines.begin(), lines.end(), header);
  EXPECT_NE(line, lines.end()) << "no table " << header;
  if (line == lines.end()) return rows;
  // Past the header and the |---| row below it.
  for (line += 2; line < lines.end() && line->starts_with("|"); ++line) rows.push_back(Cells(*line));
  return rows;
}

std::vector<std::string> FontRequestWords(std::string_view line) {
  std::string words;
  bool quoted = false;
  for (char c : line.substr(std::min(line.find(' '), line.size()))) {
    if (c == '"')
      quoted = !quoted;
    else
      words += quoted || c == ',' ? ' ' : c;
  }
  std::vector<std::string> found;
  std::stringstream in(words);
  for (std::string word; in >> word;) found.push_back(word);
  return found;
}
