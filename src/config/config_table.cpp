#include "config/config_table.h"

#include "os/run_error.h"

void ClearSettings(ConfigTable& table) { table.Count = 0; }

void AddSetting(ConfigTable& table, const ShortString<255>& key, const ShortString<255>& value) {
  // Only the built-in registration adds settings, so running out of room is
  // a fault of the program, reported as the range-check error.
  if (table.Count >= static_cast<std::int16_t>(table.Entries.size())) throw RunError{201, "AddSetting"};
  ConfigEntry& entry = table.Entries[static_cast<std::size_t>(table.Count)];
  ++table.Count;
  entry.Key = key;
  entry.Value = value;
  entry.Written = value;
  MakeUpperAscii(entry.Key);
  MakeUpperAscii(entry.Value);
}

namespace {

const ConfigEntry* FindSetting(const ConfigTable& table, const ShortString<255>& key) {
  ShortString<255> wanted = key;
  MakeUpperAscii(wanted);
  for (std::int16_t i = 0; i < table.Count; ++i) {
    const ConfigEntry& entry = table.Entries[static_cast<std::size_t>(i)];
    if (entry.Key == wanted) return &entry;
  }
  return nullptr;
}

}  // namespace

ShortString<255> GetSetting(const ConfigTable& table, const ShortString<255>& key) {
  const ConfigEntry* entry = FindSetting(table, key);
  return entry != nullptr ? entry->Value : ShortString<255>();
}

ShortString<255> GetWrittenSetting(const ConfigTable& table, const ShortString<255>& key) {
  const ConfigEntry* entry = FindSetting(table, key);
  return entry != nullptr ? entry->Written : ShortString<255>();
}

void SetSettingByPrefix(ConfigTable& table, const ShortString<255>& key, const ShortString<255>& value) {
  ShortString<255> prefix = key;
  ShortString<255> new_value = value;
  MakeUpperAscii(prefix);
  MakeUpperAscii(new_value);
  if (prefix.empty()) return;
  // The first entry in table order wins, which is what lets a configuration
  // file abbreviate keys.
  for (std::int16_t i = 0; i < table.Count; ++i) {
    ConfigEntry& entry = table.Entries[static_cast<std::size_t>(i)];
    if (entry.Key.View().starts_with(prefix.View())) {
      entry.Value = new_value;
      entry.Written = value;
      return;
    }
  }
}
