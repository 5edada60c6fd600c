// Test support: real access and disk errors need a process of their own. The
// body runs in a forked child and its result comes back as the exit status;
// gtest assertions cannot cross the fork, so bodies return codes instead.
#pragma once

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// The exit status of a child that could not set up its restriction.
inline constexpr int ChildCannotRestrict = 77;

inline int RunInChild(const std::function<int()>& setup_and_body) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) _exit(setup_and_body());
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Runs `body` as user and group 65534 when the tests run as root, so that a
// file's missing write permission really denies access; an ordinary user is
// denied anyway. The current folder is opened to everyone for reading first.
inline int RunUnprivileged(const std::function<int()>& body) {
  return RunInChild([&body] {
    if (geteuid() == 0) {
      if (chmod(".", 0755) != 0) return ChildCannotRestrict;
      if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
          setresuid(65534, 65534, 65534) != 0)
        return ChildCannotRestrict;
    }
    return body();
  });
}

// Runs `body` with a tmpfs (`size_option`, e.g. "size=4k") mounted on the
// folder `mount_point`, in a mount namespace of the child's own, so the mount
// cannot outlive the test.
inline int RunWithSmallDisk(const char* mount_point, const char* size_option,
                            const std::function<int()>& body) {
  return RunInChild([&] {
    if (unshare(CLONE_NEWNS) != 0) return ChildCannotRestrict;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return ChildCannotRestrict;
    if (mount("tmpfs", mount_point, "tmpfs", 0, size_option) != 0) return ChildCannotRestrict;
    return body();
  });
}
