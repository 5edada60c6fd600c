// The per-user folders of the XDG base directory rules.
#pragma once

#include <string>
#include <string_view>

// The base folder for one kind of file, with a final '/': the value of its
// variable (`xdg_value`, such as $XDG_CONFIG_HOME) when that is absolute,
// else `home_fallback` (such as ".config") in `home`; empty when the
// variable is unset, empty or relative and `home` is unset or empty. Null
// stands for an unset variable.
std::string XdgBaseFolder(const char* xdg_value, const char* home, std::string_view home_fallback);
