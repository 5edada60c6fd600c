#include "store/recent_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


#include "files/file_replacement.h"
#include "os/descriptor.h"
#include "os/paths.h"
#include "os/system_calls.h"
#include "os/xdg_folder.h"

namespace {

constexpr std::string_view kFirstLine = "kelmo recent taglines 1\n";
constexpr std::string_view kHexDigits = "0123456789abcdef";
// Every tagline at its longest, each byte escaped: anything larger is no such file.
constexpr std::size_t kMaxFileBytes = kFirstLine.size() + kMaxRecentTaglines * (4 * kMaxRecentTaglineBytes + 1);

bool Escaped(unsigned char c) { return c < 32 || c == 127 || c == '\\'; }

int HexValue(char c) {
  const std::size_t at = kHexDigits.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// One line's tagline, or nothing when the line is not one this file holds.
std::optional<std::string> Unescape(std::string_view line) {
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c != '\\') {
      if (Escaped(c)) return std::nullopt;
      text += line[i];
      continue;
    }
    if (i + 3 >= line.size() || line[i + 1] != 'x') return std::nullopt;
    const int high = HexValue(line[i + 2]), low = HexValue(line[i + 3]);
    if (high < 0 || low < 0) return std::nullopt;
    const auto byte = static_cast<unsigned char>(high * 16 + low);
    // Only the bytes that must be escaped are: another spelling is no file of ours.
    if (!Escaped(byte)) return std::nullopt;
    text += static_cast<char>(byte);
    i += 3;
  }
  if (text.empty() || text.size() > kMaxRecentTaglineBytes) return std::nullopt;
  return text;
}

}  // namespace

std::string RecentFilePlace(const char* xdg_state_home, const char* home) {
  // The folders below the home are made as needed, never the home itself.
  struct stat info {};
  const bool from_home = xdg_state_home == nullptr || xdg_state_home[0] != '/';
  if (from_home && (home == nullptr || stat(home, &info) != 0 || !S_ISDIR(info.st_mode))) return {};
  const std::string base = XdgBaseFolder(xdg_state_home, home, ".local/state");
  return base.empty() ? std::string() : base + "kelmo/recent";
}

std::string FormatRecent(const std::vector<std::string>& taglines) {
  std::string bytes(kFirstLine);
  for (const std::string& tagline : taglines) {
    for (const char c : tagline) {
      if (Escaped(static_cast<unsigned char>(c))) {
        bytes += "\\x";
        bytes += kHexDigits[static_cast<unsigned char>(c) >> 4];
        bytes += kHexDigits[static_cast<unsigned char>(c) & 15];
      } else {
        bytes += c;
      }
    }
    bytes += '\n';
  }
  return bytes;
}

std::optional<std::vector<std::string>> ParseRecent(std::string_view bytes) {
  if (!bytes.starts_with(kFirstLine) || bytes.size() > kMaxFileBytes) return std::nullopt;
  std::vector<std::string> taglines;
  for (std::size_t at = kFirstLine.size(); at < bytes.size();) {
    const std::size_t end = bytes.find('\n', at);
    // A last line without its line end is a file cut short.
    if (end == std::string_view::npos) return std::nullopt;
    std::optional<std::string> tagline = Unescape(bytes.substr(at, end - at));
    if (!tagline || taglines.size() == kMaxRecentTaglines) return std::nullopt;
    taglines.push_back(std::move(*tagline));
    at = end + 1;
  }
  return taglines;
}

std::vector<std::string> ReadRecentFile(const std::string& path) {
  // Not blocking: a FIFO put in the file's place must not hold the run up.
  const Descriptor file(OpenPath(path, O_RDONLY | O_NONBLOCK));
  if (!file.IsOpen()) return {};
  const int fd = file.Get();
  std::string bytes;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) <= kMaxFileBytes) {
    // One byte more than the file had, so that one that grew meanwhile is
    // not taken whole: the next write replaces it.
    bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t got = 0;
    if (!ReadFully(fd, bytes.data(), bytes.size(), 0, got)) got = 0;
    bytes.resize(got == static_cast<std::size_t>(info.st_size) ? got : 0);
  }
  return ParseRecent(bytes).value_or(std::vector<std::string>());
}

bool WriteRecentFile(const std::string& path, const std::vector<std::string>& taglines) {
  std::vector<std::string> kept;
  for (const std::string& tagline : taglines)
    if (!tagline.empty() && tagline.size() <= kMaxRecentTaglineBytes) kept.push_back(tagline);
  if (kept.size() > kMaxRecentTaglines) kept.erase(kept.begin(), kept.end() - kMaxRecentTaglines);
  std::string failed;
  if (MakeFoldersOf(path, failed) != 0) return false;
  const std::string bytes = FormatRecent(kept);
  // The file there now hands on its attributes and rights; a new one is the user's alone.
  const Descriptor old(OpenPath(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK));
  struct stat info {};
  ReplaceOptions options;
  if (old.IsOpen() && fstat(old.Get(), &info) == 0 && S_ISREG(info.st_mode)) options.Original = old.Get();
  return ReplaceFile(path, options, [&bytes](int fd) {
           return WriteAll(fd, bytes) ? Content::Written : Content::WriteFailed;
         }) == Replaced::Done;
}
