// The built-in settings: one table of name, default and order that everything
// else is derived from (registration, the abbreviations, the documented
// tables), and the named constants by which the code reads them.
//
// Adding a setting: append its row to kBuiltInSettings (appending keeps every
// abbreviation a configuration file may already use), add a constant below
// when the code reads it, describe it in README.md and doc/kelmo.1 and give
// it its line in examples/kelmo.cfg; tests compare all three with this table.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "config/config_table.h"

struct BuiltInSetting {
  std::string_view Name;
  std::string_view Default;
};

// The order is part of the configuration format: a key sets the first setting
// whose name begins with it, so "s" is Shuffle and "c" is ColorText.
// One setting a row, so that appending one is a one-line change.
// clang-format off
inline constexpr BuiltInSetting kBuiltInSettings[] = {
    {"Taglines", "tagfile.txt"},
    {"MarkSign", "*"},
    {"Shuffle", "no"},
    {"ShuffleFiles", "*.tag"},
    {"ColorText", "48"},
    {"ColorFrame", "52"},
    {"ColorMarker", "96"},
    {"ColorInput", "30"},
    {"ColorBackground", "112"},
    {"ColorShadow", "112"},
    {"ColorError", "78"},
    {"Screenlines", "25"},
    {"ClosingDotNeeded", ")>}]*"},
    {"Signature", ""},
    {"Charset", "AUTO"},
    {"NoRepeat", "0"},
    {"MaxTaglines", "920"},
    {"ShuffleWeight", "FILE"},
};
// clang-format on

// The name of the setting called `name` in the table. Looking for a name that
// is not there reads past the table's end, which no constant expression may,
// so a misspelt constant does not compile.
consteval std::string_view SettingName(std::string_view name) {
  std::size_t i = 0;
  while (kBuiltInSettings[i].Name != name) ++i;
  return kBuiltInSettings[i].Name;
}

inline constexpr std::string_view kTaglines = SettingName("Taglines");
inline constexpr std::string_view kMarkSign = SettingName("MarkSign");
inline constexpr std::string_view kShuffle = SettingName("Shuffle");
inline constexpr std::string_view kShuffleFiles = SettingName("ShuffleFiles");
inline constexpr std::string_view kColorText = SettingName("ColorText");
inline constexpr std::string_view kColorFrame = SettingName("ColorFrame");
inline constexpr std::string_view kColorMarker = SettingName("ColorMarker");
inline constexpr std::string_view kColorInput = SettingName("ColorInput");
inline constexpr std::string_view kColorBackground = SettingName("ColorBackground");
inline constexpr std::string_view kColorShadow = SettingName("ColorShadow");
inline constexpr std::string_view kColorError = SettingName("ColorError");
inline constexpr std::string_view kScreenlines = SettingName("Screenlines");
inline constexpr std::string_view kClosingDotNeeded = SettingName("ClosingDotNeeded");
inline constexpr std::string_view kSignature = SettingName("Signature");
inline constexpr std::string_view kCharset = SettingName("Charset");
inline constexpr std::string_view kNoRepeat = SettingName("NoRepeat");
inline constexpr std::string_view kMaxTaglines = SettingName("MaxTaglines");
inline constexpr std::string_view kShuffleWeight = SettingName("ShuffleWeight");

// The length of the shortest key that reaches settings[index] (its name cut
// to that length, in any case), or 0 when no key does because its whole name
// begins an earlier one.
constexpr std::size_t ShortestKeyLength(std::span<const BuiltInSetting> settings, std::size_t index) {
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  const auto begins_with = [&upper](std::string_view name, std::string_view key) {
    if (key.size() > name.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i)
      if (upper(name[i]) != upper(key[i])) return false;
    return true;
  };
  const std::string_view name = settings[index].Name;
  for (std::size_t length = 1; length <= name.size(); ++length) {
    // SetSettingByPrefix takes the first setting in table order that the key begins.
    std::size_t first = 0;
    while (!begins_with(settings[first].Name, name.substr(0, length))) ++first;
    if (first == index) return length;
  }
  return 0;
}

// Clears the table and registers kBuiltInSettings in their order.
void RegisterBuiltInSettings(ConfigTable& table);
