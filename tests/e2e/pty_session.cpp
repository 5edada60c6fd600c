#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "platform/cp437.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

milliseconds Remaining(Clock::time_point deadline) {
  return std::max(milliseconds(0), std::chrono::ceil<milliseconds>(deadline - Clock::now()));
}

// ANSI colour indexes run red-green-blue in bits 0-2, PC ones blue-green-red.
int PcColour(const VTermColor& colour, bool bold) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx >= 16) return -2;
  int index = colour.indexed.idx;
  if (bold && index < 8) index += 8;
  return ((index & 1) << 2) | (index & 2) | ((index & 4) >> 2) | (index & 8);
}

ExitStatus Decode(int status) {
  ExitStatus result;
  if (WIFEXITED(status)) {
    result.Exited = true;
    result.Code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.Signal = WTERMSIG(status);
  }
  return result;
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
  for (const char* name : {"LINES", "COLUMNS", "NO_COLOR", "ESCDELAY", "TMUX", "STY"}) env.erase(name);
  env["TERM"] = "xterm-256color";
  env["LC_ALL"] = "C.UTF-8";
  for (const auto& [name, value] : options.Env) env[name] = value;
  for (const std::string& name : options.UnsetEnv) env.erase(name);
  std::vector<std::string> entries;
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  return entries;
}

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
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s : {SIGTERM, SIGQUIT, SIGINT, SIGPIPE, SIGWINCH, SIGCHLD}) signal(s, SIG_DFL);
  signal(SIGHUP, options.IgnoreHangup ? SIG_IGN : SIG_DFL);
  execve(argv[0], argv, envp);
  _exit(127);
}

// Forks the program of `options`; the child runs `prepare` (its own streams
// and session), then the program. Never returns in the child.
pid_t StartChild(const PtyOptions& options, const std::function<void()>& prepare) {
  std::vector<std::string> args = options.Argv;
  std::vector<std::string> env = ChildEnvironment(options);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    std::abort();
  }
  if (pid == 0) {
    prepare();
    ExecChild(options, argv.data(), envp.data());
  }
  return pid;
}

void SetCloseOnExec(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }

}  // namespace

struct VTermCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto& session = *static_cast<PtySession*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        session.cursor_visible_ = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORBLINK:
        session.cursor_blinking_ = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORSHAPE:
        session.cursor_look_ = value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? CursorLook::Underline
                               : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorLook::Bar
                                                                                  : CursorLook::Block;
        break;
      case VTERM_PROP_ALTSCREEN:
        session.alt_screen_ = value->boolean != 0;
        break;
      default:
        break;
    }
    return 1;
  }

  // The terminal's answers to the program's queries go back as input.
  static void Output(const char* bytes, size_t length, void* user) {
    auto& session = *static_cast<PtySession*>(user);
    if (session.master_fd_ >= 0) session.Send(std::string_view(bytes, length));
  }

  static constexpr VTermScreenCallbacks kScreen{nullptr, nullptr, nullptr, &VTermCallbacks::SetTermProp,
                                                nullptr, nullptr, nullptr, nullptr};
};

std::string KelmoBinary() {
  if (const char* path = std::getenv("KELMO_BINARY"); path != nullptr && *path != '\0') return path;
  return KELMO_BUILT_BINARY;
}

std::string KeySequence(std::string_view name) {
  static const std::map<std::string_view, std::string_view> kKeys{
      {"Up", "\033[A"},    {"Down", "\033[B"},  {"Right", "\033[C"}, {"Left", "\033[D"}, {"Home", "\033[H"},
      {"End", "\033[F"},   {"PgUp", "\033[5~"}, {"PgDn", "\033[6~"}, {"Ins", "\033[2~"}, {"Del", "\033[3~"},
      {"F1", "\033OP"},    {"F2", "\033OQ"},    {"F3", "\033OR"},    {"F4", "\033OS"},   {"F5", "\033[15~"},
      {"F6", "\033[17~"},  {"F7", "\033[18~"},  {"F8", "\033[19~"},  {"F9", "\033[20~"}, {"F10", "\033[21~"},
      {"F11", "\033[23~"}, {"F12", "\033[24~"}, {"Enter", "\r"},     {"Esc", "\033"},    {"Backspace", "\x7f"},
      {"Tab", "\t"},
  };
  const auto found = kKeys.find(name);
  if (found == kKeys.end()) {
    std::fprintf(stderr, "KeySequence: no key named \"%.*s\"\n", static_cast<int>(name.size()), name.data());
    std::abort();
  }
  return std::string(found->second);
}

PtySession::PtySession(PtyOptions options) : rows_(options.Rows), cols_(options.Cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  if (openpty(&master_fd_, &slave_fd_, nullptr, nullptr, &size) < 0) {
    std::perror("openpty");
    std::abort();
  }
  SetCloseOnExec(master_fd_);
  SetCloseOnExec(slave_fd_);
  fcntl(master_fd_, F_SETFL, fcntl(master_fd_, F_GETFL) | O_NONBLOCK);
  tcgetattr(slave_fd_, &modes_at_start_);

  vterm_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &VTermCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &VTermCallbacks::kScreen, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  last_output_ = Clock::now();
  pid_ = StartChild(options, [this] {
    // What forkpty does, while the parent keeps its own copy of the slave side.
    if (login_tty(slave_fd_) < 0) _exit(126);
  });
}

PtySession::~PtySession() {
  if (pid_ > 0 && !wait_status_) {
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    Reap(true);
  }
  if (master_fd_ >= 0) close(master_fd_);
  if (slave_fd_ >= 0) close(slave_fd_);
  vterm_free(vterm_);
}

void PtySession::Send(std::string_view bytes) {
  while (!bytes.empty() && master_fd_ >= 0) {
    const ssize_t written = write(master_fd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EAGAIN) {
      Pump(milliseconds(10));  // the program is not reading: let its output through meanwhile
    } else if (written < 0 && errno != EINTR) {
      return;
    }
  }
}

void PtySession::SendKey(std::string_view name) { Send(KeySequence(name)); }

bool PtySession::Pump(milliseconds wait) {
  if (master_fd_ < 0) {
    if (wait.count() > 0) usleep(static_cast<useconds_t>(std::min<long long>(wait.count(), 20) * 1000));
    return false;
  }
  pollfd pending{master_fd_, POLLIN, 0};
  if (poll(&pending, 1, static_cast<int>(wait.count())) <= 0) return false;
  bool got = false;
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t n = read(master_fd_, buffer.data(), buffer.size());
    if (n <= 0) break;  // drained for now
    output_.append(buffer.data(), static_cast<std::size_t>(n));
    vterm_input_write(vterm_, buffer.data(), static_cast<std::size_t>(n));
    got = true;
  }
  if (got) {
    vterm_screen_flush_damage(screen_);
    last_output_ = Clock::now();
  } else if (pending.revents & (POLLHUP | POLLERR)) {
    usleep(10000);  // nothing more can come; do not spin while a caller waits
  }
  return got;
}

void PtySession::Reap(bool block) {
  if (pid_ <= 0 || wait_status_) return;
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == pid_) wait_status_ = status;
}

bool PtySession::WaitStill(milliseconds quiet, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  auto quiet_since = std::max(Clock::now(), last_output_);
  for (;;) {
    const auto now = Clock::now();
    if (!output_.empty() && now - quiet_since >= quiet) return true;
    if (now >= deadline) return false;
    milliseconds wait = Remaining(deadline);
    if (!output_.empty()) {
      wait = std::min(wait, std::chrono::ceil<milliseconds>(quiet - (now - quiet_since)));
    }
    if (Pump(std::max(wait, milliseconds(1)))) quiet_since = last_output_;
  }
}

bool PtySession::WaitUntil(const std::function<bool()>& condition, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() >= deadline) return false;
    Pump(std::min(Remaining(deadline), milliseconds(50)));
  }
  return true;
}

bool PtySession::WaitForText(std::string_view text, milliseconds timeout) {
  return WaitUntil([&] { return ScreenText().find(text) != std::string::npos; }, timeout);
}

ExitStatus PtySession::WaitExit(milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    Reap(false);
    if (wait_status_) break;
    if (Clock::now() >= deadline) {
      ExitStatus status;
      status.TimedOut = true;
      return status;
    }
    Pump(std::min(Remaining(deadline), milliseconds(20)));
  }
  while (Pump(milliseconds(30))) {
  }
  return Decode(*wait_status_);
}

ScreenCell PtySession::Cell(int col, int row) const {
  ScreenCell cell;
  if (col < 1 || col > cols_ || row < 1 || row > rows_) return cell;
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &raw);
  if (raw.chars[0] == 0) {
    cell.Glyph.push_back(' ');
    cell.CodePoint = U' ';
  } else {
    cell.CodePoint = raw.chars[0];
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i) AppendUtf8(cell.Glyph, raw.chars[i]);
  }
  cell.Bold = raw.attrs.bold != 0;
  cell.Reverse = raw.attrs.reverse != 0;
  cell.Underline = raw.attrs.underline != 0;
  cell.Fg = PcColour(raw.fg, cell.Bold);
  cell.Bg = PcColour(raw.bg, false);
  return cell;
}

std::string PtySession::RowText(int row) const {
  std::string text;
  for (int col = 1; col <= cols_; ++col) {
    const ScreenCell cell = Cell(col, row);
    if (cell.CodePoint == static_cast<char32_t>(-1)) continue;  // right half of a wide character
    text += cell.Glyph;
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string PtySession::ScreenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) {
    if (row > 1) text += '\n';
    text += RowText(row);
  }
  return text;
}

CursorState PtySession::Cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  CursorState cursor;
  cursor.Col = pos.col + 1;
  cursor.Row = pos.row + 1;
  cursor.Visible = cursor_visible_;
  cursor.Blinking = cursor_blinking_;
  cursor.Look = cursor_look_;
  return cursor;
}

void PtySession::Resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vterm_, rows, cols);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (master_fd_ >= 0) ioctl(master_fd_, TIOCSWINSZ, &size);
}

void PtySession::Hangup() {
  if (master_fd_ < 0) return;
  close(master_fd_);
  master_fd_ = -1;
}

void PtySession::Kill(int signal_number) {
  if (pid_ > 0 && !wait_status_) kill(pid_, signal_number);
}

std::optional<termios> PtySession::TtyModes() const {
  termios modes{};
  if (tcgetattr(slave_fd_, &modes) < 0) return std::nullopt;
  return modes;
}

DetachedRun RunWithoutTerminal(const PtyOptions& options, milliseconds timeout) {
  std::array<int, 2> out_pipe{};
  std::array<int, 2> err_pipe{};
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
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  int status = 0;
  if (timed_out) {
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
  }
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  run.Status = Decode(status);
  run.Status.TimedOut = timed_out;
  return run;
}
