/*
 * Runs a program on a pseudo-terminal and feeds what it writes to a libvterm screen that the tests
 * read. There is no reader thread: output moves only inside Pump(), which the waits call in a loop
 * and Send() calls when the terminal is full, so the screen stands still between those calls.
 * Pump() also drives the emulator's callbacks, which update the cursor and screen flags and send
 * the answers to queries back as input. The exit status is collected once by Reap() and kept, and
 * the signalling code checks it first.
 */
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

#include "text/cp437.h"
#include "text/utf8.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Rounded up, so that 0.3 ms left is a wait of 1 ms and not a busy loop, and never negative, which
// poll() would take as no timeout.
milliseconds Remaining(Clock::time_point deadline) {
  return std::max(milliseconds(0), std::chrono::ceil<milliseconds>(deadline - Clock::now()));
}

// ANSI colour indexes run red-green-blue in bits 0-2, PC ones blue-green-red.
int PcColour(const VTermColor& colour, bool bold) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx >= 16) return -2;
  int index = colour.indexed.idx;
  if (bold && index < 8) index += 8;
  // Swaps bits 0 and 2 and keeps the others: ANSI yellow 3 becomes PC 6, and in bold 3 + 8 = 11
  // becomes 14.
  return ((index & 1) << 2) | (index & 2) | ((index & 4) >> 2) | (index & 8);
}

// Without this the program would inherit the master side too, and closing it in Hangup() would not
// hang up the terminal.
void SetCloseOnExec(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }

}  // namespace

// `user` is the PtySession given at registration. These run inside libvterm calls, on the thread
// that called Pump() or the constructor.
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

  // The members go by position: the fourth is the one for terminal properties. Cursor() asks for
  // the position itself, so no callback follows its moves.
  static constexpr VTermScreenCallbacks kScreen{nullptr, nullptr, nullptr, &VTermCallbacks::SetTermProp,
                                                nullptr, nullptr, nullptr, nullptr};
};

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
  // Pump() reads until nothing is left and Send() must notice a full terminal; on a blocking
  // descriptor both could hang.
  fcntl(master_fd_, F_SETFL, fcntl(master_fd_, F_GETFL) | O_NONBLOCK);
  // Taken before the child starts, so these are the modes the program finds.
  tcgetattr(slave_fd_, &modes_at_start_);

  vterm_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &VTermCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &VTermCallbacks::kScreen, this);
  vterm_screen_enable_altscreen(screen_, 1);
  // Comes after the callbacks are set, so that the properties of the reset reach the session's
  // fields.
  vterm_screen_reset(screen_, 1);

  last_output_ = Clock::now();
  pid_ = StartChild(options, [this] {
    // What forkpty does, while the parent keeps its own copy of the slave side.
    if (login_tty(slave_fd_) < 0) _exit(126);
  });
}

PtySession::~PtySession() {
  if (pid_ > 0 && !wait_status_) {
    // login_tty() makes the child the leader of its own process group, so the negative number
    // reaches its children too. The second kill covers a child that has not got that far yet.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    Reap(true);
  }
  if (master_fd_ >= 0) close(master_fd_);
  if (slave_fd_ >= 0) close(slave_fd_);
  vterm_free(vterm_);
}

// A write may take only part of the bytes, so the rest is tried again, also after EINTR. Any other
// error drops what is left without a word to the caller.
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
    // After Hangup() nothing can be read, but the callers still loop: a sleep of at most 20 ms
    // keeps them from spinning.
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

// Does nothing once the status is known: after waitpid() has collected the child, its number may
// belong to another process.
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
  // Silence before the call does not count: even if the last output is long past, a full `quiet`
  // is waited from now.
  auto quiet_since = std::max(Clock::now(), last_output_);
  for (;;) {
    const auto now = Clock::now();
    if (!output_.empty() && now - quiet_since >= quiet) return true;
    if (now >= deadline) return false;
    milliseconds wait = Remaining(deadline);
    if (!output_.empty()) {
      // With quiet 150 ms and 40 ms of silence so far, this waits 110 ms. Before the first output
      // the whole remaining time is used.
      wait = std::min(wait, std::chrono::ceil<milliseconds>(quiet - (now - quiet_since)));
    }
    if (Pump(std::max(wait, milliseconds(1)))) quiet_since = last_output_;
  }
}

// The condition is tested before the clock, so one that already holds succeeds even with a timeout
// of 0. The short waits let it be tested again when no output comes.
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
    // Output is read while waiting, since a program blocked on a full terminal would never end.
    Pump(std::min(Remaining(deadline), milliseconds(20)));
  }
  // The last output may still lie in the terminal when the program has ended.
  while (Pump(milliseconds(30))) {
  }
  return ExitStatusOf(*wait_status_);
}

ScreenCell PtySession::Cell(int col, int row) const {
  ScreenCell cell;
  if (col < 1 || col > cols_ || row < 1 || row > rows_) return cell;
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &raw);
  // The emulator marks a cell never written with 0; it reads as a blank here.
  if (raw.chars[0] == 0) {
    cell.Glyph.push_back(' ');
    cell.CodePoint = U' ';
  } else {
    cell.CodePoint = raw.chars[0];
    // Combining characters join the glyph, while CodePoint holds only the first.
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
  // On a blank row find_last_not_of() gives npos, and npos + 1 is 0: the whole text goes.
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
  // The emulator is resized before the program hears of it, so that the repaint meets the new
  // size.
  vterm_set_size(vterm_, rows, cols);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (master_fd_ >= 0) ioctl(master_fd_, TIOCSWINSZ, &size);
}

void PtySession::Hangup() {
  if (master_fd_ < 0) return;
  close(master_fd_);
  // Send(), Pump() and Resize() take -1 as a terminal that is gone, and the destructor does not
  // close it twice.
  master_fd_ = -1;
}

void PtySession::Kill(int signal_number) {
  // Signals the program alone, not its group.
  if (pid_ > 0 && !wait_status_) kill(pid_, signal_number);
}

std::optional<termios> PtySession::TtyModes() const {
  termios modes{};
  if (tcgetattr(slave_fd_, &modes) < 0) return std::nullopt;
  return modes;
}
