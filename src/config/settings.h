// The built-in settings: one table of name, default and order that everything
// else is derived from (registration, the abbreviations, the documented
// tables), the named constants of their keys, and `Settings`, their values
// parsed once into what the code reads.
//
// Adding a setting: append its row to kBuiltInSettings (appending keeps every
// abbreviation a configuration file may already use), add its constant below
// and its field to Settings, parse it in ParseSettings, describe it in
// README.md and doc/kelmo.1 and give it its line in examples/kelmo.cfg;
// tests compare all three with this table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/ascii_case.h"
#include "base/short_string.h"
#include "config/config_table.h"
#include "text/charset_detection.h"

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

// Whether `key` begins the setting `name`, in any case: what makes a
// kelmo.cfg key reach a setting.
constexpr bool KeyBeginsName(std::string_view name, std::string_view key) {
  if (key.size() > name.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i)
    if (UpperAscii(name[i]) != UpperAscii(key[i])) return false;
  return true;
}

// The length of the shortest key that reaches settings[index] (its name cut
// to that length, in any case), or 0 when no key does because its whole name
// begins an earlier one.
constexpr std::size_t ShortestKeyLength(std::span<const BuiltInSetting> settings, std::size_t index) {
  const std::string_view name = settings[index].Name;
  for (std::size_t length = 1; length <= name.size(); ++length) {
    // SetSettingByPrefix takes the first setting in table order that the key begins.
    std::size_t first = 0;
    while (!KeyBeginsName(settings[first].Name, name.substr(0, length))) ++first;
    if (first == index) return length;
  }
  return 0;
}

// Clears the table and registers kBuiltInSettings in their order.
void RegisterBuiltInSettings(ConfigTable& table);

// How the silent pick and R choose among the shuffle files: FILE, a random
// file and then a random tagline of it; TAGLINE, every tagline of every file
// alike, which reads every file. Any other value of ShuffleWeight is FILE.
enum class ShuffleWeight : std::uint8_t { File, Tagline };

// The settings as the code reads them, parsed from the table once its values
// are final (after kelmo.cfg). A default-made one is what an empty table
// parses to. A setting that names a file keeps the name as written: it is
// shown so and looked up so first (paths.h).
//
// A colour is the attribute byte: the low byte of the value's number (-1 is
// 255, 256 is 0, a text that is no number is 0), so that no setting can give
// an attribute the screen cannot hold.
struct Settings {
  ShortString<255> Taglines;                    // the tagfile
  ShortString<255> MarkSign;                    // stored: before and after the tagline
  bool Shuffle = false;                         // YES: a silent random pick instead of the list
  ShortString<255> ShuffleFiles;                // the tagfiles a silent pick chooses among
  std::uint8_t ColorText = 0;                   // the list's rows
  std::uint8_t ColorFrame = 0;                  // the frame and its title
  std::uint8_t ColorMarker = 0;                 // the marked row
  std::uint8_t ColorInput = 0;                  // the line editor's field
  std::uint8_t ColorBackground = 0;             // the screen around the window
  std::uint8_t ColorShadow = 0;                 // the window's shadow
  std::uint8_t ColorError = 0;                  // the message line
  bool ScreenlinesAuto = false;                 // AUTO: the terminal's rows
  std::int32_t Screenlines = 0;                 // otherwise the rows wanted, as written (the window bounds them)
  ShortString<255> ClosingDotNeeded;            // stored: the final characters that want a dot after the mark
  ShortString<255> Signature;                   // empty: none
  CharsetChoice Charset = CharsetChoice::Auto;  // CP437, UTF-8, else AUTO: decided file by file
  std::int32_t NoRepeat = 0;                    // the number as written (the recent file bounds it)
  std::optional<long long> MaxTaglines;         // the whole number written, if it is one (the list bounds it)
  ::ShuffleWeight ShuffleWeight = ::ShuffleWeight::File;  // how the shuffle files are drawn among
};

Settings ParseSettings(const ConfigTable& table);
