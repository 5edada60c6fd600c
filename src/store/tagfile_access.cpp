#include "store/tagfile_access.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "files/file_replacement.h"
#include "os/paths.h"
#include "os/read_watch.h"
#include "os/system_calls.h"

namespace {

using Clock = std::chrono::steady_clock;

// Anyone may plant a link in a world-writable sticky folder such as /tmp, so
// such a link is followed only when it belongs to the user or to the folder's
// owner: the rule the kernel applies to the links it follows itself.
bool MayFollow(const std::string& link, const struct stat& link_info) {
  struct stat folder;
  if (stat(FolderOf(link).c_str(), &folder) != 0) return false;
  if ((folder.st_mode & S_ISVTX) == 0 || (folder.st_mode & S_IWOTH) == 0) return true;
  return link_info.st_uid == geteuid() || link_info.st_uid == folder.st_uid;
}

// The most one kernel copy is asked for: the kernel takes less per call anyway.
constexpr std::size_t kKernelCopyStep = std::size_t{1} << 30;

// Copies what it can of the file's bytes from `from` to `to` (to its end when
// `to` is negative) into `out` inside the kernel, so that bytes a scan has
// read do not pass through this process again: page cache to page cache, or
// shared blocks or a copy on the server where the file system can. Only a
// range that lands at the same place within a page as it stands: one shifted
// (the bytes after an insertion) the kernel writes page by page in two
// pieces, slower than the block copy. Returns where it stopped: at `to`, at
// the end of the file, or where the file system could not go on (no such
// copy, a failure), which the block copy then takes up.
std::int64_t CopyInKernel(int in, std::int64_t from, std::int64_t to, int out) {
  const off_t position = lseek(out, 0, SEEK_CUR);
  if (position < 0 || (position - from) % sysconf(_SC_PAGESIZE) != 0) return from;
  loff_t at = from;
  while (to < 0 || at < to) {
    const std::size_t step = to < 0 ? kKernelCopyStep : std::min(static_cast<std::size_t>(to - at), kKernelCopyStep);
    const ssize_t copied = copy_file_range(in, &at, out, nullptr, step, 0);
    if (copied < 0 && errno == EINTR) continue;
    if (copied <= 0) break;
  }
  return at;
}

}  // namespace

int FollowLinks(std::string& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
    if (!MayFollow(path, info)) return EACCES;
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) == sizeof target) return ENAMETOOLONG;
    std::string next(target, static_cast<std::size_t>(length));
    path = next.starts_with('/') ? next : path.substr(0, FolderPartLength(path)) + next;
  }
  return ELOOP;
}

namespace {

// True when `path` still leads to the file `info` describes.
bool SameFile(const std::string& path, const struct stat& info) {
  struct stat now;
  return lstat(path.c_str(), &now) == 0 && now.st_dev == info.st_dev && now.st_ino == info.st_ino;
}

// 0, or the errno of the failure (EAGAIN when the time ran out).
int LockUntil(int fd, std::chrono::steady_clock::time_point deadline, ReadWatch* watch) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  int command = F_OFD_SETLK;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (fcntl(fd, command, &lock) == 0) return 0;
    const int problem = errno;
    // A kernel older than open-file-description locks has the process's own.
    if (problem == EINVAL && command == F_OFD_SETLK) {
      command = F_SETLK;
      continue;
    }
    // A file system that keeps no locks at all (an NFS mount without its
    // lock service) is stored into unlocked rather than never.
    if (problem == ENOLCK || problem == EOPNOTSUPP) return 0;
    if (problem != EAGAIN && problem != EACCES && problem != EINTR) return problem;
    if (Clock::now() >= deadline) return EAGAIN;
    // ESC here is not taken for a stop: the list is shown, and the wait has its limit.
    if (watch != nullptr) watch->WhileReading();
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

}  // namespace

bool LockAsNamed(int fd, const std::string& target, std::chrono::steady_clock::time_point deadline, ReadWatch* watch,
                 const FileReport& report, struct stat& info) {
  if (const int problem = LockUntil(fd, deadline, watch)) report.Fail(problem, FileStep::Open);
  if (fstat(fd, &info) != 0) report.Fail(errno, FileStep::Open);
  return SameFile(target, info);
}

Copy CopyRange(int in, std::int64_t from, std::int64_t to, int out) {
  // The block copy ends what the kernel's left: it tells a failed read from a
  // failed write, and it finds the file's end where a kernel copy stopped
  // short without saying why.
  from = CopyInKernel(in, from, to, out);
  if (to >= 0 && from >= to) return Copy::Done;
  bool written = true;
  const bool read = ReadBlocks(in, from, [&](std::string_view block) {
    if (to >= 0) block = block.substr(0, static_cast<std::size_t>(std::max<std::int64_t>(to - from, 0)));
    if (block.empty()) return false;
    written = WriteAll(out, block);
    from += static_cast<std::int64_t>(block.size());
    return written;
  });
  if (!read) return Copy::ReadFailed;
  return written ? Copy::Done : Copy::WriteFailed;
}
