// Child processes for the tests, all started through one fork: programs (the
// real kelmo on a pseudo-terminal or with no terminal at all) and bodies of
// test code that need a process of their own, because they change user,
// mount a small disk or may block. gtest assertions cannot cross the fork, so
// bodies return codes instead.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "os/run_error.h"

// A program to start and the world it starts in.
struct PtyOptions {
  std::vector<std::string> Argv;  // argv[0] is the program's path
  std::filesystem::path Dir;      // working directory; empty: the test's own
  int Rows = 25;
  int Cols = 80;
  // Set in the program's environment, over TERM=xterm-256color and
  // LC_ALL=C.UTF-8, which every run gets unless overridden here.
  std::vector<std::pair<std::string, std::string>> Env;
  std::vector<std::string> UnsetEnv;
  // Empty: the terminal. Otherwise a file the stream is redirected to
  // (standard input read from it, standard output written to it).
  std::string StdinPath;
  std::string StdoutPath;
  bool IgnoreHangup = false;  // start with SIGHUP ignored, as nohup does
};

struct ExitStatus {
  bool TimedOut = false;
  bool Exited = false;  // ended by exit(): `Code` holds the status
  int Code = -1;
  int Signal = 0;  // killed by this signal
  bool ExitedWith(int expected) const { return Exited && Code == expected; }
  bool KilledBy(int expected) const { return !Exited && Signal == expected; }
};

// What waitpid's status says.
ExitStatus ExitStatusOf(int status);

// Forks; the child runs `in_child` and ends. The child's pid, or -1 when
// there is no child.
pid_t ForkChild(const std::function<void()>& in_child);

// Starts the program of `options`: the child runs `prepare` (its own streams
// and session), then the program, with signals as a freshly started program
// has them, no core files and the environment of ChildEnvironment.
pid_t StartChild(const PtyOptions& options, const std::function<void()>& prepare);

// The path of the kelmo binary under test: the environment's KELMO_BINARY
// (CTest sets it), else the one this harness was built beside.
std::string KelmoBinary();

// A program run with no terminal at all: a session of its own without a
// controlling terminal, standard input from /dev/null and both output streams
// captured.
struct DetachedRun {
  ExitStatus Status;
  std::string Out;
  std::string Err;
};
DetachedRun RunWithoutTerminal(const PtyOptions& options, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The exit status of a child that could not set up its restriction.
inline constexpr int kChildCannotRestrict = 77;
// The exit status of a child whose body threw something unexpected.
inline constexpr int kChildThrew = 78;

// Runs `body` in a child; its exit status, or -1 when it did not exit by
// itself: a body that blocks is ended by an alarm instead of hanging the test
// run.
int RunInChild(const std::function<int()>& body);

// Runs `body` as user and group 65534 when the tests run as root, so that a
// file's missing write permission really denies access; an ordinary user is
// denied anyway. The current folder gets `folder_mode` first: by default
// everyone may read it but only its owner write, and 0777 lets the body make
// files beside the one it is denied.
int RunUnprivileged(const std::function<int()>& body, mode_t folder_mode = 0755);

// Runs `body` with a tmpfs mounted on the folder `mount_point` (`size_option`
// as "size=16k"), in a mount namespace of the child's own, so the mount
// cannot outlive the test.
int RunWithSmallDisk(const char* mount_point, const char* size_option, const std::function<int()>& body);

// A test whose child could not be restricted proves nothing: it is skipped.
#define SKIP_WHEN_RESTRICTED(status)                                                                  \
  if ((status) == kChildCannotRestrict)                                                               \
  GTEST_SKIP() << "cannot restrict a child process here (a small disk needs the right to mount, the " \
                  "user 65534 a folder it may enter)"

// The code of the RunError that `action` ends with, 0 when it ends normally;
// `location`, when given, gets the error's location.
int ErrorCodeOf(const std::function<void()>& action, std::string* location = nullptr);
