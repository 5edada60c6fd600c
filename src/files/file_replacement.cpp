#include "files/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "os/paths.h"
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

std::string FolderOf(const std::string& path) {
  const std::size_t length = FolderPartLength(path);
  return length == 0 ? std::string(".") : path.substr(0, length);
}

// ---- the stamp ----

namespace {

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

bool FileStamp::operator==(const FileStamp& other) const {
  return Size == other.Size && SameTime(Modified, other.Modified) && SameTime(Changed, other.Changed) &&
         Device == other.Device && Inode == other.Inode;
}

FileStamp StampOf(const struct stat& info) {
  return {info.st_size, info.st_mtim, info.st_ctim, info.st_dev, info.st_ino};
}

bool TakeStamp(int fd, const std::string& path, FileStamp& stamp) {
  struct stat open_file, named;
  if (fstat(fd, &open_file) != 0 || lstat(path.c_str(), &named) != 0) return false;
  stamp = {open_file.st_size, open_file.st_mtim, open_file.st_ctim, named.st_dev, named.st_ino};
  return true;
}

// ---- the temporary file ----

void RemoveTempFilesOf(const std::string& target, StaleTemps stale) {
  DIR* folder = opendir(FolderOf(target).c_str());
  if (folder == nullptr) return;
  const time_t changed_before = time(nullptr) - 60;
  const std::string_view base = std::string_view(target).substr(FolderPartLength(target));
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    if (!IsStoreTempName(base, entry->d_name)) continue;
    struct stat info;
    if (stale == StaleTemps::OlderThanAMinute &&
        (fstatat(dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_mtime >= changed_before))
      continue;
    unlinkat(dirfd(folder), entry->d_name, 0);
  }
  closedir(folder);
}

namespace {

// A temporary file beside a target: removed again unless Keep() is called
// once it has taken the target's place, so no failure leaves it behind.
struct TempFile {
  TempFile() = default;
  ~TempFile() {
    File.Reset();
    if (!Path.empty()) unlink(Path.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  void Keep() { Path.clear(); }
  Descriptor File;
  std::string Path;
};

// A new file beside `target` under a name no other writer is using; false
// with errno set when none could be made.
bool CreateTempBeside(const std::string& target, mode_t mode, TempFile& temp) {
  const std::size_t folder_length = FolderPartLength(target);
  const std::string_view base = std::string_view(target).substr(folder_length);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const std::uint64_t seed = (static_cast<std::uint64_t>(getpid()) << 32) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
                             (static_cast<std::uint64_t>(now.tv_sec) << 20);
  for (std::uint64_t attempt = 0; attempt < 100; ++attempt) {
    const std::string path = target.substr(0, folder_length) + StoreTempName(base, seed + attempt);
    const int fd = OpenPath(path, O_RDWR | O_CREAT | O_EXCL, mode);
    if (fd >= 0) {
      temp.File.Reset(fd);
      temp.Path = path;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Makes a rename into the folder of `target` durable. The new content is
// already safe by then, so a folder that cannot be synced is no failure.
void SyncFolder(const std::string& target) {
  const Descriptor folder(OpenPath(FolderOf(target), O_RDONLY | O_DIRECTORY));
  if (folder.IsOpen()) fsync(folder.Get());
}

// The names of `fd`'s extended attributes; none on a file system without them.
bool AttributeNames(int fd, std::vector<char>& names) {
  for (;;) {
    const ssize_t size = flistxattr(fd, nullptr, 0);
    if (size < 0) {
      names.clear();
      return errno == ENOTSUP;
    }
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = flistxattr(fd, names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // grew meanwhile: asked again
  }
}

// Every extended attribute of `from` onto `to`: user attributes, the POSIX
// ACL (system.posix_acl_access, which sets the group bits from its mask, as
// they are on the original), security labels. False with errno set when one
// could not be copied.
bool CopyAttributes(int from, int to) {
  std::vector<char> names;
  if (!AttributeNames(from, names)) return false;
  std::vector<char> value;
  for (std::size_t at = 0; at < names.size(); at += std::char_traits<char>::length(names.data() + at) + 1) {
    const char* name = names.data() + at;
    ssize_t size;
    for (;;) {
      size = fgetxattr(from, name, nullptr, 0);
      if (size < 0) break;
      value.resize(static_cast<std::size_t>(size));
      size = fgetxattr(from, name, value.data(), value.size());
      if (size >= 0 || errno != ERANGE) break;
    }
    if (size < 0) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return false;
    }
    if (fsetxattr(to, name, value.data(), static_cast<std::size_t>(size), 0) != 0) return false;
  }
  return true;
}

// Owner and group, mode, then the attributes: a change of owner clears the
// set-id bits, and the ACL's mask is written after the mode it shapes.
Replaced TakeOver(int original, int temp) {
  struct stat old, now;
  if (fstat(original, &old) != 0 || fstat(temp, &now) != 0) return Replaced::ReadFailed;
  // Root may give the file away; anyone else may give it a group of their own.
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && fchown(temp, old.st_uid, old.st_gid) != 0)
    return Replaced::OwnerNotKept;
  if (fchmod(temp, old.st_mode & 07777) != 0) return Replaced::WriteFailed;
  if (!CopyAttributes(original, temp)) return Replaced::AttributeLost;
  return Replaced::Done;
}

Replaced Rename(const std::string& from, const std::string& target, ReplaceMode mode, bool& linked) {
  if (mode == ReplaceMode::Replace) {
    if (rename(from.c_str(), target.c_str()) == 0) return Replaced::Done;
    if (errno == ENOENT) return Replaced::Changed;
    // A sticky folder lets a new file be made but not put over another
    // user's file that the user may still write.
    return errno == EACCES || errno == EPERM ? Replaced::RenameRefused : Replaced::WriteFailed;
  }
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return Replaced::Done;
  int problem = errno;
  // A file system without the no-replace rename: a hard link refuses an existing name as well.
  if (problem == EINVAL || problem == ENOSYS) {
    if (link(from.c_str(), target.c_str()) == 0) {
      linked = true;
      return Replaced::Done;
    }
    problem = errno;
  }
  errno = problem;
  return problem == EEXIST || problem == ENOENT ? Replaced::Exists : Replaced::WriteFailed;
}

}  // namespace

// ---- the whole replacement ----

Replaced ReplaceFile(const std::string& target, const ReplaceOptions& options,
                     const std::function<Content(int fd)>& write_content) {
  RemoveTempFilesOf(target, options.Stale);
  TempFile temp;
  // Nobody but the owner reads the new file before it has the original's rights.
  if (!CreateTempBeside(target, options.Original >= 0 ? 0600 : options.NewMode, temp)) return Replaced::NoNewFile;
  if (options.Original >= 0) {
    if (const Replaced taken = TakeOver(options.Original, temp.File.Get()); taken != Replaced::Done) return taken;
  }
  switch (write_content(temp.File.Get())) {
    case Content::Written:
      break;
    case Content::ReadFailed:
      return Replaced::ReadFailed;
    case Content::WriteFailed:
      return Replaced::WriteFailed;
  }
  if (fsync(temp.File.Get()) != 0 || !temp.File.Close()) return Replaced::WriteFailed;
  if (options.Unchanged != nullptr) {
    FileStamp now;
    if (!TakeStamp(options.Original, target, now) || !(now == *options.Unchanged)) return Replaced::Changed;
  }
  bool linked = false;
  const Replaced renamed = Rename(temp.Path, target, options.Mode, linked);
  if (renamed != Replaced::Done) return renamed;
  if (!linked) temp.Keep();  // a hard link leaves the temporary name to be removed
  SyncFolder(target);
  return Replaced::Done;
}
