// Where kelmo.cfg is looked for.
#pragma once

#include <string>
#include <vector>

// The places to look, in order, for a run that was given no --config: the
// reader-shell command line first looks in the current folder; --tag and
// --edit never do, since a reader starts them in folders where anyone may
// have left a kelmo.cfg. Then $XDG_CONFIG_HOME/kelmo/kelmo.cfg, with
// ~/.config standing in when the variable is unset, empty or not absolute;
// without either variable there is no such place. `xdg_config_home` and
// `home` are the variables' values, null when unset.
std::vector<std::string> ConfigPlaces(bool current_folder, const char* xdg_config_home, const char* home);

// The folder of the config kelmo looks for, $XDG_CONFIG_HOME/kelmo/ (with
// ~/.config standing in as above), with its final '/'; empty without either
// variable. --init writes there, and without a config at all the names of
// the built-in settings are found there.
std::string ConfigFolderPlace(const char* xdg_config_home, const char* home);

// The first of `places` that is there; empty when none is. A place that is
// there but cannot be read counts: reading it reports why.
std::string FirstPresentPlace(const std::vector<std::string>& places);

// The one line for standard error that names the places looked in and how to
// make a config, without a line end.
std::string NoConfigLine(const std::vector<std::string>& places);
