#include "files/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "os/system_calls.h"

// ---- temporary names ----

namespace {

// Room for the rest of the temporary name within a name's 255 bytes.
constexpr std::size_t kTempBaseLength = 200;
constexpr std::string_view kTempMark = ".kelmo-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kTempDigits = 16;

std::string TempPrefix(std::string_view file_name) {
  std::string prefix = ".";  // a dot-file: a directory search never offers it
  prefix += file_name.substr(0, kTempBaseLength);
  prefix += kTempMark;
  return prefix;
}

}  // namespace

std::string StoreTempName(std::string_view file_name, std::uint64_t number) {
  char digits[kTempDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(number));
  return TempPrefix(file_name) + digits + std::string(kTempSuffix);
}

bool IsStoreTempName(std::string_view file_name, std::string_view candidate) {
  const std::string prefix = TempPrefix(file_name);
  if (candidate.size() != prefix.size() + kTempDigits + kTempSuffix.size()) return false;
  if (!candidate.starts_with(prefix) || !candidate.ends_with(kTempSuffix)) return false;
  const std::string_view digits = candidate.substr(prefix.size(), kTempDigits);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// ---- folders ----

std::size_t FolderLength(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

std::string FolderOf(const std::string& path) {
  const std::size_t length = FolderLength(path);
  return length == 0 ? std::string(".") : path.substr(0, length);
}

// ---- the temporary file ----

void RemoveTempFilesOf(const std::string& target, time_t changed_before) {
  DIR* folder = opendir(FolderOf(target).c_str());
  if (folder == nullptr) return;
  const std::string_view base = std::string_view(target).substr(FolderLength(target));
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    if (!IsStoreTempName(base, entry->d_name)) continue;
    struct stat info;
    if (changed_before != kEveryTempFile &&
        (fstatat(dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_mtime >= changed_before))
      continue;
    unlinkat(dirfd(folder), entry->d_name, 0);
  }
  closedir(folder);
}

TempFile::~TempFile() {
  if (Fd >= 0) close(Fd);
  if (!Path.empty()) unlink(Path.c_str());
}

int CreateTempBeside(const std::string& target, mode_t mode, std::string& temp_path) {
  const std::size_t folder_length = FolderLength(target);
  const std::string_view base = std::string_view(target).substr(folder_length);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const std::uint64_t seed = (static_cast<std::uint64_t>(getpid()) << 32) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
                             (static_cast<std::uint64_t>(now.tv_sec) << 20);
  for (std::uint64_t attempt = 0; attempt < 100; ++attempt) {
    temp_path = target.substr(0, folder_length) + StoreTempName(base, seed + attempt);
    const int fd = OpenPath(temp_path, O_RDWR | O_CREAT | O_EXCL, mode);
    if (fd >= 0 || errno != EEXIST) {
      if (fd < 0) temp_path.clear();
      return fd;
    }
  }
  temp_path.clear();
  return -1;
}

void SyncFolder(const std::string& target) {
  const int fd = OpenPath(FolderOf(target), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// ---- the whole replacement ----

bool ReplaceFileWhole(const std::string& target, std::string_view content, mode_t mode) {
  TempFile temp;
  temp.Fd = CreateTempBeside(target, mode, temp.Path);
  if (temp.Fd < 0) return false;
  // The umask shaped the mode at creation; the caller's is the one wanted.
  if (fchmod(temp.Fd, mode) != 0 || !WriteAll(temp.Fd, content) || fsync(temp.Fd) != 0) return false;
  const int closing = temp.Fd;
  temp.Fd = -1;
  if (!CloseReported(closing)) return false;
  if (rename(temp.Path.c_str(), target.c_str()) != 0) return false;
  temp.Keep();
  RemoveTempFilesOf(target, time(nullptr) - 60);
  SyncFolder(target);
  return true;
}
