#include "browser/key_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/source_documents.h"

namespace {

// The name README.md and the man page give a key. A key with none here yet
// gets a placeholder that no document holds, so the test names it.
std::string KeyName(KeyPair key) {
  const std::pair<KeyPair, std::string_view> names[] = {
      {{13, 0}, "Enter"},        {{27, 0}, "Esc"},          {{3, 0}, "Ctrl-C"},
      {{8, 0}, "Backspace"},     {{9, 0}, "Tab"},           {{' ', 0}, "Space"},
      {{0, Scan::F1}, "F1"},     {{0, Scan::F10}, "F10"},   {{0, Scan::F11}, "F11"},
      {{0, Scan::F12}, "F12"},   {{0, Scan::Home}, "Home"}, {{0, Scan::End}, "End"},
      {{0, Scan::Up}, "Up"},     {{0, Scan::Down}, "Down"}, {{0, Scan::PgUp}, "PgUp"},
      {{0, Scan::PgDn}, "PgDn"}, {{0, Scan::Left}, "Left"}, {{0, Scan::Right}, "Right"},
      {{0, Scan::Ins}, "Ins"},   {{0, Scan::Del}, "Del"},
  };
  for (const auto& [pair, name] : names)
    if (pair == key) return std::string(name);
  if (key.KeyScan == 0 && key.KeyChar > ' ' && key.KeyChar < 127) return std::string(1, static_cast<char>(key.KeyChar));
  return "(no name for key " + std::to_string(key.KeyChar) + ", " + std::to_string(key.KeyScan) + ")";
}

std::vector<std::string> FromTheTable() {
  std::vector<std::string> names;
  for (const KeyBinding& binding : BrowserKeys()) names.push_back(KeyName(binding.Key));
  std::sort(names.begin(), names.end());
  return names;
}

// The first column of "Keys in the list": "Up, Down, PgUp" or "`r`".
std::vector<std::string> ReadmeKeys() {
  std::vector<std::string> names;
  for (const auto& row : MarkdownTable(SourceLines("README.md"), "| Key | Action |")) {
    std::stringstream in(row.at(0));
    for (std::string name; std::getline(in, name, ',');) names.push_back(Trim(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The tags of the KEYS section's entries: the line after each ".TP".
std::vector<std::string> ManPageKeys() {
  const std::vector<std::string> lines = SourceLines("doc/kelmo.1");
  std::vector<std::string> names;
  auto line = std::find(lines.begin(), lines.end(), ".SH KEYS");
  EXPECT_NE(line, lines.end()) << "no KEYS section";
  for (; line != lines.end() && line + 1 != lines.end(); ++line) {
    if (line[1].starts_with(".SH ")) break;
    if (*line == ".TP")
      for (std::string& name : FontRequestWords(line[1])) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(KeyTable, ReadmeListsEveryKeyOfTheTable) { EXPECT_EQ(ReadmeKeys(), FromTheTable()); }

TEST(KeyTable, ManPageListsEveryKeyOfTheTable) { EXPECT_EQ(ManPageKeys(), FromTheTable()); }

}  // namespace
