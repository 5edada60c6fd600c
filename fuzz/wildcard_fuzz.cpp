// The wildcard matcher against a plain dynamic-programming matcher, and the
// directory search against the same rule over a folder of fuzzed names.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "os/dir_search.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// matches[i][j]: the first i pattern bytes match the first j name bytes.
bool TableMatch(std::string_view pattern, std::string_view name) {
  std::vector<std::vector<char>> matches(pattern.size() + 1, std::vector<char>(name.size() + 1, 0));
  matches[0][0] = 1;
  for (std::size_t i = 1; i <= pattern.size(); ++i) {
    const char p = pattern[i - 1];
    for (std::size_t j = 0; j <= name.size(); ++j) {
      if (p == '*') {
        matches[i][j] = matches[i - 1][j] || (j > 0 && matches[i][j - 1]);
      } else if (j > 0) {
        matches[i][j] = matches[i - 1][j - 1] && (p == '?' || Lower(p) == Lower(name[j - 1]));
      }
    }
  }
  return matches[pattern.size()][name.size()] != 0;
}

// A pattern ending in ".*" also takes a name without any '.', so "*.*" is
// every file.
bool ModelMatch(std::string_view pattern, std::string_view name) {
  if (TableMatch(pattern, name)) return true;
  return pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
         TableMatch(pattern.substr(0, pattern.size() - 2), name);
}

// The names a search may find: no separator or NUL, not empty.
std::string FileName(std::string_view raw) {
  std::string name;
  for (char c : raw.substr(0, 40))
    if (c != '/' && c != '\0') name += c;
  return name;
}

void CheckSearch(std::string_view pattern, FuzzBytes& in) {
  if (pattern.find_first_of("/\\:") != std::string_view::npos || pattern.find('\0') != std::string_view::npos) return;
  FuzzFolder::Enter();
  std::set<std::string> expected;
  const int count = in.Number(6);
  for (int i = 0; i < count; ++i) {
    const std::string name = FileName(in.Text(40));
    const int kind = in.Byte() % 4;  // file, folder, FIFO, link to a file
    if (name.empty() || name == "." || name == "..") continue;
    std::error_code exists;
    if (std::filesystem::symlink_status(name, exists).type() != std::filesystem::file_type::not_found) continue;
    if (kind == 0) WriteFileBytes(name, "x");
    if (kind == 1) std::filesystem::create_directory(name);
    if (kind == 2) mkfifo(name.c_str(), 0644);
    if (kind == 3) {
      WriteFileBytes(".target", "x");
      std::filesystem::create_symlink(".target", name);
    }
    if ((kind == 0 || kind == 3) && name[0] != '.' && ModelMatch(pattern, name)) expected.insert(name);
  }
  const DirectoryMatches found = SearchDirectory(pattern);
  std::set<std::string> got;
  for (std::size_t i = 0; i < found.size(); ++i) got.emplace(found[i]);
  FUZZ_CHECK(got.size() == found.size(), "a name was found twice for [%.*s]", static_cast<int>(pattern.size()),
             pattern.data());
  FUZZ_CHECK(got == expected, "search [%.*s] found %zu names, expected %zu", static_cast<int>(pattern.size()),
             pattern.data(), got.size(), expected.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzBytes in(data, size);
  const bool search = in.Flag();
  const std::string_view pattern = in.Text(80);
  if (search) {
    CheckSearch(pattern, in);
    return 0;
  }
  const std::string_view name = in.Rest().substr(0, 300);
  const bool got = WildcardMatch(pattern, name);
  FUZZ_CHECK(got == ModelMatch(pattern, name), "[%.*s] against [%.*s]: %d", static_cast<int>(pattern.size()),
             pattern.data(), static_cast<int>(name.size()), name.data(), got);
  return 0;
}
