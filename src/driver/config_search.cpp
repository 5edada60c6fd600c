/*
 * Turns the two environment values into an ordered list of candidate paths, finds the first one
 * present, and words the report for when there is none. ConfigFolderPlace supplies the folder for
 * ConfigPlaces, whose list both FirstPresentPlace and NoConfigLine take.
 */
#include "driver/config_search.h"

#include <sys/stat.h>

#include <cerrno>

#include "os/paths.h"
#include "os/xdg_folder.h"

std::string ConfigFolderPlace(const char* xdg_config_home, const char* home) {
  const std::string base = XdgBaseFolder(xdg_config_home, home, ".config");
  // An empty base must stay empty: with "kelmo/" appended it would become a path relative to the
  // current folder.
  return base.empty() ? std::string() : base + "kelmo/";
}

std::vector<std::string> ConfigPlaces(bool current_folder, const char* xdg_config_home, const char* home) {
  std::vector<std::string> places;
  if (current_folder) places.emplace_back("kelmo.cfg");
  const std::string folder = ConfigFolderPlace(xdg_config_home, home);
  if (!folder.empty()) places.push_back(folder + "kelmo.cfg");
  return places;
}

std::string FirstPresentPlace(const std::vector<std::string>& places) {
  for (const std::string& place : places) {
    struct stat info {};
    // Only "no such file" moves on: a folder that may not be searched, or a
    // config that may not be read, is the user's config and is reported.
    if (stat(ResolvePath(place).c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR)) return place;
  }
  return {};
}

std::string NoConfigLine(const std::vector<std::string>& places) {
  if (places.empty())
    return "kelmo: no kelmo.cfg: neither XDG_CONFIG_HOME nor HOME is set, and no --config given; "
           "kelmo --init --config FILE writes one";
  std::string line = "kelmo: no kelmo.cfg; looked for ";
  for (std::size_t i = 0; i < places.size(); ++i) {
    // The last place is joined with " and ", earlier ones with commas: "a, b and c".
    if (i > 0) line += i + 1 == places.size() ? " and " : ", ";
    line += places[i] == "kelmo.cfg" ? "./kelmo.cfg" : places[i];
  }
  return line + "; kelmo --init writes one";
}
