// Directory search by a wildcard pattern, as the shuffle files need it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The names one search found, end to end in one block: ten thousand matches
// cost their names' bytes and an offset each, not a 256-byte buffer each.
class DirectoryMatches {
 public:
  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  // The i-th name in the directory's order; valid while the matches live.
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(names_).substr(begin, ends_[i] - begin);
  }
  void Add(std::string_view name) {
    names_ += name;
    ends_.push_back(names_.size());
  }
  // The path of the i-th match: the folder as it was found on disk and the
  // name as the folder listed it. Opened as it is, never resolved again: a
  // '\' in a listed name is part of that name.
  std::string Path(std::size_t i) const { return Folder + std::string((*this)[i]); }

  std::string Folder;  // the folder searched, ending in '/'; empty for the current one

 private:
  std::string names_;
  std::vector<std::size_t> ends_;
};

// The file names (without directory) in the pattern's directory that match
// its name part: '*' and '?' as wildcards, ASCII case ignored; regular files
// only (read-only ones and links to regular files included), no directories,
// no names starting with '.'. One scan of the directory; the order is the
// directory's own. The directory part is a name as the user wrote it,
// resolved by ResolvePath (paths.h).
DirectoryMatches SearchDirectory(std::string_view pattern);

// True when `name` matches the wildcard `pattern` (ASCII case ignored).
bool WildcardMatch(std::string_view pattern, std::string_view name);
