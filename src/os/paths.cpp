#include "os/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "base/ascii_case.h"

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;  // a dangling link exists too: it may be created through
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// The entry of `folder` that equals `component` but for ASCII case. Of
// several, the first in byte order wins, so the choice does not depend on the
// order in which the file system happens to list them.
std::optional<std::string> MatchInFolder(const std::string& folder, std::string_view component) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = readdir(dir)) {
    std::string_view entry_name(entry->d_name);
    if (EqualIgnoringAsciiCase(entry_name, component) && (!best || entry_name < *best)) best = std::string(entry_name);
  }
  closedir(dir);
  return best;
}

}  // namespace

std::string ResolvePath(std::string_view name) {
  std::string written(name);
  std::replace(written.begin(), written.end(), '\\', '/');
  // A NUL byte would cut the name short at the system call and name another
  // file; such a name is left as it is and then names nothing.
  if (written.empty() || written.find('\0') != std::string::npos || Exists(written)) return written;

  // Resolved component by component; the first that matches nothing ends the
  // walk and the rest stays as written, so opening it reports "not found"
  // and creating it creates the name as written inside the folders found.
  std::string resolved;
  std::size_t pos = 0;
  while (pos < written.size()) {
    std::size_t slash = written.find('/', pos);
    std::size_t end = slash == std::string::npos ? written.size() : slash;
    std::string_view component(written.data() + pos, end - pos);
    if (!component.empty() && component != "." && component != "..") {
      std::string candidate = resolved + std::string(component);
      if (!Exists(candidate)) {
        std::optional<std::string> match = MatchInFolder(resolved, component);
        if (!match) return resolved + written.substr(pos);
        candidate = resolved + *match;
      }
      resolved = std::move(candidate);
    } else {
      resolved.append(component);
    }
    if (slash == std::string::npos) break;
    resolved.push_back('/');
    pos = slash + 1;
  }
  return resolved;
}

std::size_t FolderPartLength(std::string_view path, std::string_view separators) {
  const std::size_t last = path.find_last_of(separators);
  return last == std::string_view::npos ? 0 : last + 1;
}

int MakeFoldersOf(const std::string& path, std::string& failed) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      const int problem = errno;
      failed = folder;
      return problem;
    }
  }
  return 0;
}
