// The settings table: up to 100 key and value pairs, stored upper-cased,
// looked up by key each time a setting is needed. Each value is also kept as
// it was written, for the settings that name files: a name is looked up as
// the user wrote it first (paths.h).
#pragma once

#include <array>
#include <cstdint>

#include "base/ascii_case.h"
#include "base/short_string.h"

struct ConfigEntry {
  ShortString<255> Key;
  ShortString<255> Value;    // upper-cased
  ShortString<255> Written;  // the same value as it was given
};

struct ConfigTable {
  std::array<ConfigEntry, 100> Entries;
  std::int16_t Count = 0;
};

// Upper-cases the ASCII letters a..z only.
template <std::size_t N>
void MakeUpperAscii(ShortString<N>& text) {
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = UpperAscii(text[i]);
}

void ClearSettings(ConfigTable& table);
// Appends an entry; a 101st entry ends the run with the range-check error 201.
void AddSetting(ConfigTable& table, const ShortString<255>& key, const ShortString<255>& value);
// The value of the first entry with exactly this key (ASCII case ignored), or empty.
ShortString<255> GetSetting(const ConfigTable& table, const ShortString<255>& key);
// The value as written of the first entry with exactly this key, or empty.
ShortString<255> GetWrittenSetting(const ConfigTable& table, const ShortString<255>& key);
// Sets the first entry whose key begins with `key`; nothing when none does.
void SetSettingByPrefix(ConfigTable& table, const ShortString<255>& key, const ShortString<255>& value);
