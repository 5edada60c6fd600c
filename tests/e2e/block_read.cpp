// Preloaded into kelmo by one end-to-end test: a read of a file whose name
// ends in "blocks.txt" waits on a pipe that nobody writes to, as a read of a
// /proc file that waits for data does, until a signal interrupts it. Every
// other read goes on to the C library's.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

extern "C" ssize_t read(int fd, void* into, size_t count) {
  using Read = ssize_t (*)(int, void*, size_t);
  static const Read real_read = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
  static int never_written[2] = {-1, -1};
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t length = readlink(link, target, sizeof target);
  if (length > 0 && std::string_view(target, static_cast<std::size_t>(length)).ends_with("blocks.txt")) {
    if (never_written[0] < 0 && pipe(never_written) != 0) return -1;
    return real_read(never_written[0], into, count);
  }
  return real_read(fd, into, count);
}
