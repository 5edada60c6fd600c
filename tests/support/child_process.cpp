/*
 * Forks children for the tests and turns the way they end into values a test can check. ForkChild
 * does the forking; StartChild adds arguments, an environment and an exec to it, while RunInChild
 * runs a function in the child and hands its result back as the exit status. RunUnprivileged and
 * RunWithSmallDisk wrap a body for RunInChild with a step that gives up rights or mounts a disk
 * first. RunWithoutTerminal reads a StartChild program through two pipes until both close or the
 * deadline passes.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Rounds up, so that 0.4 ms left becomes a wait of 1 ms and not 0, with which poll would spin. A
// passed deadline gives 0, because poll takes a negative timeout as no limit.
milliseconds Remaining(Clock::time_point deadline) {
  return std::max(milliseconds(0), std::chrono::ceil<milliseconds>(deadline - Clock::now()));
}

// The program's environment: the test's own, less what would make the
// terminal look different from the one the harness emulates, plus the options.
std::vector<std::string> ChildEnvironment(const PtyOptions& options) {
  std::map<std::string, std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    env[std::string(text.substr(0, eq))] = std::string(text.substr(eq + 1));
  }
  // Erased before options.Env is applied, so a test can still set LINES or NO_COLOR itself;
  // UnsetEnv comes last and wins over both.
  for (const char* name : {"LINES", "COLUMNS", "NO_COLOR", "ESCDELAY", "TMUX", "STY"}) env.erase(name);
  env["TERM"] = "xterm-256color";
  env["LC_ALL"] = "C.UTF-8";
  for (const auto& [name, value] : options.Env) env[name] = value;
  for (const std::string& name : options.UnsetEnv) env.erase(name);
  std::vector<std::string> entries;
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  return entries;
}

// The pointers lead into `strings`, which must outlive them unchanged; the null at the end is what
// execve stops at.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child between fork and exec: only async-signal-safe calls.
void RedirectOrDie(const std::string& path, int target, int flags) {
  if (path.empty()) return;
  const int fd = open(path.c_str(), flags, 0644);
  if (fd < 0 || dup2(fd, target) < 0) _exit(126);
  close(fd);
}

[[noreturn]] void ExecChild(const PtyOptions& options, char* const* argv, char* const* envp) {
  RedirectOrDie(options.StdinPath, STDIN_FILENO, O_RDONLY);
  RedirectOrDie(options.StdoutPath, STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
  if (!options.Dir.empty() && chdir(options.Dir.c_str()) < 0) _exit(126);
  // A signal test must not leave a core file in the test's folder.
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  // Signals as a freshly started program has them, whatever the test runner set.
  sigset_t none;
  // A blocked mask and ignored signals both survive execve, so each has to be reset here.
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s : {SIGTERM, SIGQUIT, SIGINT, SIGPIPE, SIGWINCH, SIGCHLD}) signal(s, SIG_DFL);
  signal(SIGHUP, options.IgnoreHangup ? SIG_IGN : SIG_DFL);
  execve(argv[0], argv, envp);
  _exit(127);
}

}  // namespace

ExitStatus ExitStatusOf(int status) {
  ExitStatus result;
  if (WIFEXITED(status)) {
    result.Exited = true;
    result.Code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.Signal = WTERMSIG(status);
  }
  return result;
}

pid_t ForkChild(const std::function<void()>& in_child) {
  // Output buffered before the fork would otherwise be written twice.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    in_child();
    // Reached only when `in_child` returns; without it the child would go on as a second copy of
    // the test run.
    _exit(127);
  }
  return pid;
}

// Forks the program of `options`; the child runs `prepare` (its own streams
// and session), then the program. Never returns in the child.
pid_t StartChild(const PtyOptions& options, const std::function<void()>& prepare) {
  // Built before the fork, so that the child need not allocate memory for them between fork and
  // exec.
  std::vector<std::string> args = options.Argv;
  std::vector<std::string> env = ChildEnvironment(options);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  const pid_t pid = ForkChild([&] {
    // `prepare` goes first, so a StdinPath or StdoutPath in the options replaces the stream it set
    // up.
    prepare();
    ExecChild(options, argv.data(), envp.data());
  });
  if (pid < 0) {
    std::perror("fork");
    std::abort();
  }
  return pid;
}

std::string KelmoBinary() {
  if (const char* path = std::getenv("KELMO_BINARY"); path != nullptr && *path != '\0') return path;
  return KELMO_BUILT_BINARY;
}

DetachedRun RunWithoutTerminal(const PtyOptions& options, milliseconds timeout) {
  std::array<int, 2> out_pipe{};
  std::array<int, 2> err_pipe{};
  // These descriptors close at the exec, but the copies dup2 makes on 1 and 2 do not inherit the
  // flag and stay open.
  if (pipe2(out_pipe.data(), O_CLOEXEC) < 0 || pipe2(err_pipe.data(), O_CLOEXEC) < 0) {
    std::perror("pipe2");
    std::abort();
  }
  const pid_t pid = StartChild(options, [&out_pipe, &err_pipe] {
    setsid();  // a new session has no controlling terminal: /dev/tty cannot be opened
    const int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd < 0 || dup2(null_fd, STDIN_FILENO) < 0) _exit(126);
    if (dup2(out_pipe[1], STDOUT_FILENO) < 0 || dup2(err_pipe[1], STDERR_FILENO) < 0) _exit(126);
  });
  // While the parent held a write end, its reads would never see end of file.
  close(out_pipe[1]);
  close(err_pipe[1]);

  DetachedRun run;
  const auto deadline = Clock::now() + timeout;
  std::array<pollfd, 2> fds{{{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}}};
  std::array<std::string*, 2> sinks{&run.Out, &run.Err};
  int open_pipes = 2;
  bool timed_out = false;
  while (open_pipes > 0) {
    if (Clock::now() >= deadline) {
      timed_out = true;
      break;
    }
    if (poll(fds.data(), fds.size(), static_cast<int>(Remaining(deadline).count())) <= 0) continue;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      std::array<char, 4096> buffer;
      const ssize_t n = read(fds[i].fd, buffer.data(), buffer.size());
      if (n > 0) {
        sinks[i]->append(buffer.data(), static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // poll skips a negative descriptor, so a finished pipe keeps its slot and `sinks` still
        // matches by index.
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  int status = 0;
  if (timed_out) {
    // After setsid the child leads its own process group, so the negative pid also reaches
    // descendants still in that group. The second kill covers a child that has not got as far as
    // setsid.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
  }
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  run.Status = ExitStatusOf(status);
  run.Status.TimedOut = timed_out;
  return run;
}

int RunInChild(const std::function<int()>& body) {
  const pid_t pid = ForkChild([&body] {
    // SIGALRM's default action kills the child, which is not a normal exit, so the parent returns
    // -1.
    alarm(10);
    int status = kChildThrew;
    try {
      status = body();
    } catch (...) {
    }
    // Leaves without running the exit handlers inherited from the test program. Only the low 8
    // bits of the status arrive: 256 would read as 0.
    _exit(status);
  });
  if (pid < 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

int RunUnprivileged(const std::function<int()>& body, mode_t folder_mode) {
  return RunInChild([&body, folder_mode] {
    if (geteuid() == 0) {
      if (chmod(".", folder_mode) != 0) return kChildCannotRestrict;
      // The order matters: setgroups and setresgid need the rights that setresuid gives away, so
      // the user changes last.
      if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
        return kChildCannotRestrict;
      // Bodies name their folder by its full path too, which a TMPDIR inside
      // a folder only root may enter denies them.
      const std::string here = std::filesystem::current_path().string();
      if (access(here.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "user 65534 cannot enter %s: %s\n", here.c_str(), std::strerror(errno));
        return kChildCannotRestrict;
      }
    }
    return body();
  });
}

int RunWithSmallDisk(const char* mount_point, const char* size_option, const std::function<int()>& body) {
  return RunInChild([&] {
    if (unshare(CLONE_NEWNS) != 0) return kChildCannotRestrict;
    // Where / is a shared mount, a new mount would spread to the namespace outside; making the
    // whole tree private first prevents that.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kChildCannotRestrict;
    if (mount("tmpfs", mount_point, "tmpfs", 0, size_option) != 0) return kChildCannotRestrict;
    return body();
  });
}

// Only a RunError becomes a code; any other exception passes on to the caller. `location` is left
// as it was unless a RunError is caught.
int ErrorCodeOf(const std::function<void()>& action, std::string* location) {
  try {
    action();
  } catch (const RunError& error) {
    if (location != nullptr) *location = error.Location.Str();
    return error.Code;
  }
  return 0;
}
