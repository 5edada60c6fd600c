// A test's Run with settings as the driver leaves them after kelmo.cfg: the
// table changed, then parsed into run.Settings, after every change.
#pragma once

#include <string_view>

#include "browser/run.h"
#include "config/config_table.h"
#include "config/settings.h"

// The built-in settings, as with an empty kelmo.cfg.
inline void UseBuiltInSettings(Run& run) {
  RegisterBuiltInSettings(run.Config);
  run.Settings = ParseSettings(run.Config);
}

// As the line "key = value" of kelmo.cfg would set it.
inline void SetSetting(Run& run, std::string_view key, std::string_view value) {
  SetSettingByPrefix(run.Config, key, value);
  run.Settings = ParseSettings(run.Config);
}
