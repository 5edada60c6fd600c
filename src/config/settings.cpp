#include "config/settings.h"

namespace {

consteval bool EveryBuiltInSettingCanBeSet() {
  for (std::size_t i = 0; i < std::size(kBuiltInSettings); ++i)
    if (ShortestKeyLength(kBuiltInSettings, i) == 0) return false;
  return true;
}
// A setting whose whole name begins an earlier one could never be set from
// kelmo.cfg.
static_assert(EveryBuiltInSettingCanBeSet(), "a built-in setting that no key reaches");

}  // namespace

void RegisterBuiltInSettings(ConfigTable& table) {
  ClearSettings(table);
  for (const BuiltInSetting& setting : kBuiltInSettings) AddSetting(table, setting.Name, setting.Default);
}
