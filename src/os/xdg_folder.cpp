/*
 * Builds the folder name from the strings passed in, without reading the environment or the disk.
 */
#include "os/xdg_folder.h"

std::string XdgBaseFolder(const char* xdg_value, const char* home, std::string_view home_fallback) {
  std::string base;
  if (xdg_value != nullptr && xdg_value[0] == '/') {
    base = xdg_value;
  } else if (home != nullptr && home[0] != '\0') {
    base = home;
    if (!base.ends_with('/')) base += '/';
    base += home_fallback;
  }
  // "/root" and ".config" give "/root/.config/"; an empty base stays empty rather than becoming
  // "/".
  if (!base.empty() && !base.ends_with('/')) base += '/';
  return base;
}
