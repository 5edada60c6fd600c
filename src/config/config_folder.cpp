/*
 * Resolves names in the config by joining text alone, so ".." and wildcards pass through
 * unchanged.
 */
#include "config/config_folder.h"

#include "os/paths.h"

std::string ConfigFolderOf(std::string_view config_path) {
  return std::string(config_path.substr(0, FolderPartLength(config_path)));
}

std::string InConfigFolder(const NameRoots& roots, std::string_view name) {
  if (name.empty()) return {};
  const bool separator_next = name.size() >= 2 && (name[1] == '/' || name[1] == '\\');
  if (name[0] == '~' && separator_next && !roots.Home.empty()) {
    std::string home = roots.Home;
    // A home of "/" becomes empty here; the separator kept from the name then gives "/SIG.TXT",
    // not "//SIG.TXT".
    if (home.back() == '/') home.pop_back();
    return home + std::string(name.substr(1));
  }
  if (name[0] == '/' || name[0] == '\\') return std::string(name);
  return roots.ConfigFolder + std::string(name);
}
