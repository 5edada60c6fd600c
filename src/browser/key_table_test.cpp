#include "browser/key_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "browser/filter_line.h"
#include "browser/help_box.h"
#include "support/source_documents.h"

namespace {

// The name README.md and the man page give a key. A key with none here yet
// gets a placeholder that no document holds, so the test names it.
std::string KeyName(KeyPair key) {
  const std::pair<KeyPair, std::string_view> names[] = {
      {{13, 0}, "Enter"},        {{27, 0}, "Esc"},          {{8, 0}, "Backspace"},
      {{9, 0}, "Tab"},           {{' ', 0}, "Space"},       {{0, Scan::F1}, "F1"},
      {{0, Scan::F4}, "F4"},     {{0, Scan::F10}, "F10"},   {{0, Scan::F11}, "F11"},
      {{0, Scan::F12}, "F12"},   {{0, Scan::Home}, "Home"}, {{0, Scan::End}, "End"},
      {{0, Scan::Up}, "Up"},     {{0, Scan::Down}, "Down"}, {{0, Scan::PgUp}, "PgUp"},
      {{0, Scan::PgDn}, "PgDn"}, {{0, Scan::Left}, "Left"}, {{0, Scan::Right}, "Right"},
      {{0, Scan::Ins}, "Ins"},   {{0, Scan::Del}, "Del"},   {{3, 0}, "Ctrl-C"},
      {{18, 0}, "Ctrl-R"},
  };
  for (const auto& [pair, name] : names)
    if (pair == key) return std::string(name);
  if (key.KeyScan == 0 && key.KeyChar > ' ' && key.KeyChar < 127) return std::string(1, static_cast<char>(key.KeyChar));
  return "(no name for key " + std::to_string(key.KeyChar) + ", " + std::to_string(key.KeyScan) + ")";
}

template <typename Binding>
std::vector<std::string> FromTheTable(std::span<const Binding> bindings) {
  std::vector<std::string> names;
  for (const Binding& binding : bindings) names.push_back(KeyName(binding.Key));
  std::sort(names.begin(), names.end());
  return names;
}

// The first column of the table under `header`: "Up, Down, PgUp" or "`r`".
std::vector<std::string> ReadmeKeys(std::string_view header) {
  std::vector<std::string> names;
  for (const auto& row : MarkdownTable(SourceLines("README.md"), header)) {
    std::stringstream in(row.at(0));
    for (std::string name; std::getline(in, name, ',');) names.push_back(Trim(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The tags of the entries (the line after each ".TP") from the line `start`
// to the next section or subsection: the list's keys from ".SH KEYS", the
// filter's from its subsection.
std::vector<std::string> ManPageKeys(std::string_view start) {
  const std::vector<std::string> lines = SourceLines("doc/kelmo.1");
  std::vector<std::string> names;
  auto line = std::find(lines.begin(), lines.end(), start);
  EXPECT_NE(line, lines.end()) << "no " << start;
  for (; line != lines.end() && line + 1 != lines.end(); ++line) {
    if (line[1].starts_with(".SH ") || line[1].starts_with(".SS ")) break;
    if (*line == ".TP")
      for (std::string& name : FontRequestWords(line[1])) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

constexpr std::string_view kListTable = "| Key | Action |";
constexpr std::string_view kFilterTable = "| Key | In the filter |";
constexpr std::string_view kListSection = ".SH KEYS";
constexpr std::string_view kFilterSection = ".SS \"In the filter\"";

TEST(KeyTable, ReadmeListsEveryKeyOfTheTable) { EXPECT_EQ(ReadmeKeys(kListTable), FromTheTable(BrowserKeys())); }

TEST(KeyTable, ManPageListsEveryKeyOfTheTable) { EXPECT_EQ(ManPageKeys(kListSection), FromTheTable(BrowserKeys())); }

TEST(KeyTable, ReadmeListsEveryKeyOfTheFilter) { EXPECT_EQ(ReadmeKeys(kFilterTable), FromTheTable(FilterKeys())); }

TEST(KeyTable, ManPageListsEveryKeyOfTheFilter) { EXPECT_EQ(ManPageKeys(kFilterSection), FromTheTable(FilterKeys())); }

// The key help box names every key of the list in the key column of its
// lines (the words before the first gap of two blanks), and every key of the
// filter as a word of its own.
TEST(KeyTable, TheHelpBoxListsEveryKeyOfTheTable) {
  std::vector<std::string> key_column, words;
  bool list_lines = true;  // the lines of the list's keys come before the first empty one
  for (std::string_view line : KeyHelpLines()) {
    if (line.empty()) list_lines = false;
    std::string text(line);
    std::replace(text.begin(), text.end(), ',', ' ');
    std::stringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    if (!list_lines) continue;
    std::stringstream keys(text.substr(0, text.find("  ")));
    for (std::string word; keys >> word;) key_column.push_back(word);
  }
  for (const std::string& name : FromTheTable(BrowserKeys()))
    EXPECT_NE(std::find(key_column.begin(), key_column.end(), name), key_column.end()) << name;
  for (const std::string& name : FromTheTable(FilterKeys()))
    EXPECT_NE(std::find(words.begin(), words.end(), name), words.end()) << name;
}

}  // namespace
