/*
 * Wraps system calls in loops and reports failure through the return value and errno, without
 * throwing. Both public write functions share one loop, in which a negative offset stands for the
 * file position.
 */
#include "os/system_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

int OpenPath(const std::string& path, int flags, mode_t mode) {
  if (path.find('\0') != std::string::npos) {
    errno = ENOENT;
    return -1;
  }
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

namespace {

// One write of the rest of `data`: at the file position, or at `offset` when it is not negative.
ssize_t WriteSome(int fd, std::string_view data, std::int64_t offset) {
  if (offset < 0) return write(fd, data.data(), data.size());
  return pwrite(fd, data.data(), data.size(), static_cast<off_t>(offset));
}

bool WriteAllFrom(int fd, std::string_view data, std::int64_t offset) {
  while (!data.empty()) {
    ssize_t written = WriteSome(fd, data, offset);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Zero bytes taken without an error would repeat the loop forever, so this counts as EIO.
    if (written == 0) {
      errno = EIO;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
    // Of 10 bytes at offset 100, a write that takes 4 leaves 6 for offset 104. Without an offset
    // the kernel moves the position itself.
    if (offset >= 0) offset += written;
  }
  return true;
}

}  // namespace

bool WriteAll(int fd, std::string_view data) { return WriteAllFrom(fd, data, -1); }

bool WriteAllAt(int fd, std::string_view data, std::int64_t offset) {
  // Passed on, a negative offset would make the shared loop write at the file position.
  if (offset < 0) {
    errno = EINVAL;
    return false;
  }
  return WriteAllFrom(fd, data, offset);
}

bool ReadFully(int fd, char* into, std::size_t count, std::int64_t offset, std::size_t& got) {
  got = 0;
  while (got < count) {
    ssize_t n = pread(fd, into + got, count - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // The end of the file is a success: callers learn of it from got being below count.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

bool TruncateFile(int fd, std::int64_t size) {
  int result;
  do {
    result = ftruncate(fd, static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  return result == 0;
}
