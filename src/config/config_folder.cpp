#include "config/config_folder.h"

std::string ConfigFolderOf(std::string_view config_path) {
  const std::size_t slash = config_path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(config_path.substr(0, slash + 1));
}

std::string InConfigFolder(const NameRoots& roots, std::string_view name) {
  if (name.empty()) return {};
  const bool separator_next = name.size() >= 2 && (name[1] == '/' || name[1] == '\\');
  if (name[0] == '~' && separator_next && !roots.Home.empty()) {
    std::string home = roots.Home;
    if (home.back() == '/') home.pop_back();
    return home + std::string(name.substr(1));
  }
  if (name[0] == '/' || name[0] == '\\') return std::string(name);
  return roots.ConfigFolder + std::string(name);
}
