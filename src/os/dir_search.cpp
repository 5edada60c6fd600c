#include "os/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string>

#include "base/ascii_case.h"
#include "os/paths.h"

namespace {

bool GlobMatch(std::string_view pattern, std::string_view name) {
  // Greedy with one remembered star: a later star makes every earlier choice
  // final, so the work stays near pattern length times name length at worst
  // instead of growing exponentially with the number of stars.
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Regular files only, and a link counts by what it points to. The entry's own
// type saves a stat per file where the file system reports it.
bool IsRegularFile(int folder_fd, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info;
  return fstatat(folder_fd, entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (GlobMatch(pattern, name)) return true;
  // As in the patterns users know from the PC, ".*" at the end also stands for
  // no extension at all, so "*.*" means every file.
  return pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
         GlobMatch(pattern.substr(0, pattern.size() - 2), name);
}

DirectoryMatches SearchDirectory(std::string_view pattern) {
  DirectoryMatches matches;
  const std::size_t folder_length = FolderPartLength(pattern, kNameSeparators);
  std::string_view name_pattern = pattern.substr(folder_length);
  if (pattern.find('\0') != std::string_view::npos) return matches;

  std::string folder = ".";
  if (folder_length > 0) {
    // The final separator goes, so that the folder's own name is matched
    // without regard to case like any other component.
    std::string_view folder_part = pattern.substr(0, folder_length);
    if (folder_length > 1 && (folder_part.back() == '/' || folder_part.back() == '\\')) folder_part.remove_suffix(1);
    folder = ResolvePath(folder_part);
    matches.Folder = folder.ends_with('/') ? folder : folder + '/';
  }

  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return matches;  // a folder that is not there holds no match
  const int folder_fd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    std::string_view name(entry->d_name);
    if (name.starts_with('.')) continue;
    if (WildcardMatch(name_pattern, name) && IsRegularFile(folder_fd, *entry)) matches.Add(name);
  }
  closedir(dir);
  return matches;
}
