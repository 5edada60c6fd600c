// Test support: real access and disk errors need a process of their own. The
// body runs in a forked child and its result comes back as the exit status;
// gtest assertions cannot cross the fork, so bodies return codes instead.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/run_error.h"

// The exit status of a child that could not set up its restriction.
inline constexpr int kChildCannotRestrict = 77;
// The exit status of a child whose body threw something unexpected.
inline constexpr int kChildThrew = 78;

// The child's exit status, or -1 when it did not exit by itself: a body that
// blocks is ended by an alarm instead of hanging the test run.
inline int RunInChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    alarm(10);
    int status = kChildThrew;
    try {
      status = body();
    } catch (...) {
    }
    _exit(status);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Runs `body` as user and group 65534 when the tests run as root, so that a
// file's missing write permission really denies access; an ordinary user is
// denied anyway. The current folder gets `folder_mode` first: by default
// everyone may read it but only its owner write, and 0777 lets the body make
// files beside the one it is denied.
inline int RunUnprivileged(const std::function<int()>& body, mode_t folder_mode = 0755) {
  return RunInChild([&body, folder_mode] {
    if (geteuid() == 0) {
      if (chmod(".", folder_mode) != 0) return kChildCannotRestrict;
      if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
        return kChildCannotRestrict;
    }
    return body();
  });
}

// Runs `body` with a tmpfs mounted on the folder `mount_point` (`size_option`
// as "size=16k"), in a mount namespace of the child's own, so the mount
// cannot outlive the test.
inline int RunWithSmallDisk(const char* mount_point, const char* size_option, const std::function<int()>& body) {
  return RunInChild([&] {
    if (unshare(CLONE_NEWNS) != 0) return kChildCannotRestrict;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kChildCannotRestrict;
    if (mount("tmpfs", mount_point, "tmpfs", 0, size_option) != 0) return kChildCannotRestrict;
    return body();
  });
}

// A test whose child could not be restricted proves nothing: it is skipped.
#define SKIP_WHEN_RESTRICTED(status) \
  if ((status) == kChildCannotRestrict) GTEST_SKIP() << "cannot restrict a child process here"

// The code of the RunError that `action` ends with, 0 when it ends normally;
// `location`, when given, gets the error's location.
inline int ErrorCodeOf(const std::function<void()>& action, std::string* location = nullptr) {
  try {
    action();
  } catch (const RunError& error) {
    if (location != nullptr) *location = error.Location.Str();
    return error.Code;
  }
  return 0;
}
