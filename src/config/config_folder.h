// Where the names in the config and in its tagfiles lead: a reader starts
// kelmo in folders of its own, so a relative name is taken from the folder of
// the config, never from the current one (for ./kelmo.cfg the two are the same).
#pragma once

#include <string>
#include <string_view>

// What a name in the config leads from, set once by the driver.
struct NameRoots {
  std::string ConfigFolder;  // where relative names lead, with its final '/'; empty: here
  std::string Home;          // what "~/" at the start of a name stands for; empty: nothing
};

// The folder of `config_path` as given, with its final '/'; empty for a bare
// name. A link is not followed: its own folder counts, not its target's.
std::string ConfigFolderOf(std::string_view config_path);

// `name` as the file layer is to open it: "~/" at its start stands for
// roots.Home (when that is not empty), a relative name is taken from
// roots.ConfigFolder, an absolute or empty one stays as it is. '\' separates
// folders here as everywhere in names.
std::string InConfigFolder(const NameRoots& roots, std::string_view name);
