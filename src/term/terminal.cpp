#include "term/terminal.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>

#include "os/descriptor.h"
#include "os/signals.h"
#include "os/system_calls.h"
#include "term/crash_restore.h"
#include "term/key_decoder.h"
#include "term/signal_watch.h"
#include "term/terminal_colours.h"
#include "term/terminal_keys.h"
#include "term/terminal_type.h"
#include "text/cp437.h"
#include "text/printable.h"
#include "text/utf8.h"

namespace {

using Clock = std::chrono::steady_clock;

// A key that stops a long read as ESC does.
constexpr KeyPair kCtrlC{3, 0};
// The key that suspends kelmo, as the terminal's own Ctrl-Z would outside raw mode.
constexpr KeyPair kCtrlZ{26, 0};

// What a run without a terminal is told, after the reason.
constexpr const char* kNoScreen = "the screen cannot be shown and every key reads as ESC";

// How long a lone ESC waits for the rest of a key's sequence before it counts
// as the ESC key, unless ESCDELAY says otherwise: long enough for a sequence
// split by a slow link, short enough not to be felt.
constexpr int kEscapeDelayMs = 100;
constexpr int kLongestEscapeDelayMs = 10000;

constexpr const char* kWidenToColumns = "Widen the terminal to 80 columns";

int EscapeDelayMs() {
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr || *text == '\0') return kEscapeDelayMs;
  char* end = nullptr;
  errno = 0;
  const long ms = std::strtol(text, &end, 10);
  if (*end != '\0' || errno != 0 || ms < 0) return kEscapeDelayMs;  // not a number of milliseconds
  return static_cast<int>(std::min<long>(ms, kLongestEscapeDelayMs));
}

bool HasCapability(const char* value) { return value != nullptr && value != reinterpret_cast<const char*>(-1); }

// A capability of the current terminal as bytes to write, without the
// padding delays ($<5>) that only tputs() would act on.
std::string CapabilityBytes(const char* name) {
  const char* value = tigetstr(name);
  if (!HasCapability(value)) return {};
  std::string bytes;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    bytes += *p;
  }
  return bytes;
}

}  // namespace

struct TerminalBackend::Session {
  SCREEN* CursesScreen = nullptr;
  // Set when the terminal is /dev/tty rather than standard input and output.
  FILE* TtyOut = nullptr;
  FILE* TtyIn = nullptr;
  int InputFd = -1;
  int OutputFd = -1;

  std::optional<SignalWatch> Signals;
  termios ModesAtStart{};

  bool Utf8 = true;
  int FewestRows = 1;  // below these the caller's screen does not fit
  int Colours = 0;     // 16 or more, 8, or 0 for none
  std::optional<ColourStyles> Palette;

  // Untouched: kelmo has not changed the cursor, which looks as the user has it.
  // Own: the user's shape again after a change.
  enum class CursorLook { Untouched, Own, Hidden, Underline, Block };
  CursorLook Cursor = CursorLook::Untouched;
  // A terminal without civis shows the cursor even when kelmo hides it: it
  // then rests at the start of the stand-out span (a list's choice, say).
  bool CanHideCursor = true;
  // A terminal without smcup has no alternate screen: what kelmo drew stays
  // unless kelmo clears it at the end.
  bool HasAlternateScreen = true;
  const char* SetShapeCap = nullptr;    // terminfo Ss
  const char* ResetShapeCap = nullptr;  // terminfo Se
  bool ShapeSent = false;               // the terminal shows a shape of kelmo's (Ss)

  std::optional<KeyDecoder> Keys;
  int EscapeDelayMs = kEscapeDelayMs;
  std::string Input;  // read from the terminal, not yet decoded
  std::size_t InputUsed = 0;
  Clock::time_point InputAt;       // when the last bytes came
  std::deque<KeyPair> TypedAhead;  // keys typed during a long read
  bool ResizePending = false;      // the terminal changed size during a long read
  bool InputEnded = false;

  void SetUpCurses(bool colours_wanted) {
    set_term(CursesScreen);
    raw();  // ISIG off: Ctrl-C and Ctrl-\ are keys for the editor, not signals
    noecho();
    nonl();
    // The keypad's application mode, which terminfo's key sequences assume.
    // ncurses only sends the mode: the keys are read and decoded here, since
    // ncurses lets a sequence it does not know fall apart into an ESC and
    // letters.
    keypad(stdscr, TRUE);
    typeahead(-1);  // a frame is always drawn whole, whatever input waits
    std::vector<KeyBinding> bindings = TerminfoKeyBindings();
    for (KeyBinding& common : CommonKeyBindings()) bindings.push_back(std::move(common));
    Keys.emplace(std::move(bindings));
    EscapeDelayMs = ::EscapeDelayMs();
    CanHideCursor = HasCapability(tigetstr("civis"));
    HasAlternateScreen = HasCapability(tigetstr("smcup"));
    SetShapeCap = tigetstr("Ss");
    ResetShapeCap = tigetstr("Se");
    if (colours_wanted && has_colors() && start_color() == OK) {
      Colours = COLORS >= 16 ? 16 : COLORS >= 8 ? 8 : 0;
    }
    Palette.emplace(Colours);
    // What endwin() would send, for a crash that leaves no time for it.
    const std::string reset =
        CapabilityBytes("sgr0") + CapabilityBytes("cnorm") + CapabilityBytes("rmkx") + CapabilityBytes("rmcup");
    const std::string shape_reset = HasCapability(ResetShapeCap) ? CapabilityBytes("Se")
                                    : HasCapability(SetShapeCap) ? std::string(tiparm(SetShapeCap, 0))
                                                                 : std::string();
    ArmCrashRestore(OutputFd, ModesAtStart, reset, shape_reset);
  }

  // The controlling terminal, for reading and for writing.
  bool OpenTty() {
    Descriptor tty(OpenPath("/dev/tty", O_RDWR));
    if (!tty.IsOpen()) return false;
    Descriptor tty_copy(fcntl(tty.Get(), F_DUPFD_CLOEXEC, 0));
    if (!tty_copy.IsOpen()) return false;
    TtyOut = fdopen(tty.Get(), "w");
    if (TtyOut == nullptr) return false;
    tty.Release();  // the stream's now
    TtyIn = fdopen(tty_copy.Get(), "r");
    if (TtyIn == nullptr) {
      std::fclose(TtyOut);
      TtyOut = nullptr;
      return false;
    }
    tty_copy.Release();
    return true;
  }

  void CloseTty() {
    if (TtyOut) std::fclose(TtyOut);
    if (TtyIn) std::fclose(TtyIn);
    TtyOut = TtyIn = nullptr;
  }

  // A cell's look; the stand-out span's cells keep apart from those beside it.
  TerminalStyle StyleOf(const Screen& model, const Cell& cell, int col, int row) {
    const StandOutSpan& span = model.StandOut;
    if (row == span.Row && col >= span.FirstCol && col <= span.LastCol && cell.Attr == span.Attr) {
      return Palette->StandOutFor(span.Attr, span.Beside);
    }
    return Palette->For(cell.Attr);
  }

  // Blanks in `attribute` from column `col` (0-based) on, `n` of them.
  void Blanks(int row, int col, int n, std::uint8_t attribute) {
    if (n <= 0) return;
    const TerminalStyle style = Palette->For(attribute);
    mvwhline(stdscr, row, col, static_cast<chtype>(' ') | style.Attrs | static_cast<chtype>(COLOR_PAIR(style.Pair)), n);
  }

  void DrawRow(const Screen& model, int row, int left) {
    if (Utf8) {
      // One entry a character: ncurses gives a wide one its two cells.
      std::array<cchar_t, Screen::kColumns> cells{};
      int count = 0;
      for (int col = 0; col < Screen::kColumns; ++col) {
        const Cell& cell = model.At(col + 1, row + 1);
        if (cell.Char == Cell::kWideRight) continue;
        const TerminalStyle style = StyleOf(model, cell, col + 1, row + 1);
        const wchar_t glyph[2] = {static_cast<wchar_t>(cell.Char), L'\0'};
        setcchar(&cells[static_cast<std::size_t>(count++)], glyph, style.Attrs, style.Pair, nullptr);
      }
      mvwadd_wchnstr(stdscr, row, left, cells.data(), count);
    } else {
      std::array<chtype, Screen::kColumns> cells{};
      for (int col = 0; col < Screen::kColumns; ++col) {
        const Cell& cell = model.At(col + 1, row + 1);
        const TerminalStyle style = StyleOf(model, cell, col + 1, row + 1);
        const char look = cell.Char == Cell::kWideRight ? ' ' : AsciiLookAlike(cell.Char);
        cells[col] = static_cast<chtype>(static_cast<unsigned char>(look)) | style.Attrs |
                     static_cast<chtype>(COLOR_PAIR(style.Pair));
      }
      mvwaddchnstr(stdscr, row, left, cells.data(), Screen::kColumns);
    }
  }

  // The cursor shape word: bit 13 hides the cursor; bit 15 (set in the word
  // the run starts with, cleared by the insert and overwrite shapes) is the
  // user's own shape; otherwise a start line in the lower half of the cell is
  // the thin insert cursor, anything else the block. The word does not say
  // which adapter's cell it counts in, so the end line stands for the bottom
  // of the cell.
  static CursorLook LookOf(std::uint16_t shape) {
    if (shape & 0x2000) return CursorLook::Hidden;
    if (shape & 0x8000) return CursorLook::Own;
    const int start = (shape >> 8) & 0x1F;
    const int end = shape & 0xFF;
    return 2 * start > end ? CursorLook::Underline : CursorLook::Block;
  }

  // Straight to the terminal: putp() would go through standard output,
  // which need not be the terminal and buffers.
  // A terminal that is gone has nothing to show a cursor on: a failure is no matter.
  void SendCapability(const char* sequence) const { WriteAll(OutputFd, sequence); }

  void ResetShape() {
    if (!ShapeSent) return;
    SendCapability(HasCapability(ResetShapeCap) ? ResetShapeCap : tiparm(SetShapeCap, 0));
    ShapeSent = false;
    SetCrashShapeSent(false);
  }

  // Sends only what changes the look: a cursor that keeps the user's shape
  // gets no shape, and one that was never hidden is not shown again (which
  // would send the terminal's cnorm, on some terminals a change of blinking).
  void SetCursorLook(CursorLook look) {
    if (look == Cursor || (look == CursorLook::Own && Cursor == CursorLook::Untouched)) return;
    const CursorLook before = Cursor;
    Cursor = look;
    if (look == CursorLook::Hidden) {
      curs_set(0);
      return;
    }
    if (look == CursorLook::Own) {
      ResetShape();
      if (before == CursorLook::Hidden || !HasCapability(SetShapeCap)) curs_set(1);
      return;
    }
    const bool underline = look == CursorLook::Underline;
    if (HasCapability(SetShapeCap)) {
      curs_set(1);
      ShapeSent = true;
      SetCrashShapeSent(true);
      SendCapability(tiparm(SetShapeCap, underline ? 3 : 1));  // blinking, as the PC's cursor
    } else {
      curs_set(underline ? 1 : 2);
    }
  }

  // Too small for the window: a line asking for more room stands in for it.
  bool TooSmall() const { return COLS < Screen::kColumns || LINES < FewestRows; }

  void ShowTooSmall() {
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
    werase(stdscr);
    const std::string request = COLS < Screen::kColumns
                                    ? std::string(kWidenToColumns)
                                    : "Widen the terminal to " + std::to_string(FewestRows) + " rows";
    mvwaddnstr(stdscr, 0, 0, request.c_str(), COLS);
    SetCursorLook(CursorLook::Hidden);
    wnoutrefresh(stdscr);
    doupdate();
  }

  // The 80 columns in the middle of a wider terminal, the rest of it in the
  // attribute of the last clear.
  void Show(const Screen& model) {
    if (TooSmall()) {
      ShowTooSmall();
      return;
    }
    const int rows = std::min(model.Rows, LINES);
    const int left = (COLS - Screen::kColumns) / 2;
    const int right = left + Screen::kColumns;
    for (int row = 0; row < LINES; ++row) {
      if (row >= rows) {
        Blanks(row, 0, COLS, model.SurroundAttr);
        continue;
      }
      Blanks(row, 0, left, model.SurroundAttr);
      DrawRow(model, row, left);
      Blanks(row, right, COLS - right, model.SurroundAttr);
    }
    const bool cursor_inside =
        model.CursorRow >= 1 && model.CursorRow <= rows && model.CursorCol >= 1 && model.CursorCol <= Screen::kColumns;
    const CursorLook look = cursor_inside ? LookOf(model.CursorShape) : CursorLook::Hidden;
    SetCursorLook(look);
    if (look == CursorLook::Hidden && !CanHideCursor && model.StandOut.Row >= 1 && model.StandOut.Row <= rows) {
      wmove(stdscr, model.StandOut.Row - 1, left + model.StandOut.FirstCol - 1);
    } else if (cursor_inside) {
      wmove(stdscr, model.CursorRow - 1, left + model.CursorCol - 1);
    }
    wnoutrefresh(stdscr);
    doupdate();
  }

  // Whether a stop signal would stop kelmo. The kernel stops no process of an
  // orphaned process group (no member has a parent in another group of the
  // session), since no shell is left to continue it: then Ctrl-Z does
  // nothing. The session leader's own group is one; another group is not
  // while its parent, or the session leader (the shell that runs the jobs),
  // is there.
  static bool CanBeStopped() {
    const pid_t group = getpgrp();
    const pid_t session = getsid(0);
    if (session < 0 || session == group) return false;
    const pid_t parent = getppid();
    if (getpgid(parent) != group && getsid(parent) == session) return true;
    return kill(session, 0) == 0 || errno == EPERM;
  }

  // Gives the terminal back and stops kelmo's process group, as the shell's
  // own Ctrl-Z would: the reader that started kelmo stops with it. Returns
  // once the group is continued, with the terminal kelmo's again; true when
  // the terminal changed size meanwhile (no SIGWINCH comes to a stopped job).
  bool Suspend() {
    const bool shape_sent = ShapeSent;
    ResetShape();
    const int lines = LINES;
    const int columns = COLS;
    endwin();  // the screen and the tty modes of before, until the next update
    // ncurses' own handler would stop only this process, later, and the
    // signal must not wait behind a mask.
    struct sigaction stop {};
    struct sigaction before {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &before);
    sigset_t only_stop;
    sigset_t mask;
    sigemptyset(&only_stop);
    sigaddset(&only_stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &only_stop, &mask);
    kill(0, SIGTSTP);  // delivered to this process before kill() returns: kelmo stops here
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    sigaction(SIGTSTP, &before, nullptr);
    // The next update enters the full screen again; ncurses keeps the
    // cursor's visibility, kelmo its shape.
    if (shape_sent) Cursor = CursorLook::Own;
    Resize();
    return LINES != lines || COLS != columns;
  }

  void Resize() {
    winsize size{};
    if (ioctl(InputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      resizeterm(size.ws_row, size.ws_col);
    }
    // The terminal may have rearranged what it showed: send everything again.
    clearok(curscr, TRUE);
  }

  // The next key: one typed during a long read, or one the bytes read so far complete.
  std::optional<KeyPair> DecodeInput() {
    if (!TypedAhead.empty()) {
      const KeyPair key = TypedAhead.front();
      TypedAhead.pop_front();
      return key;
    }
    while (InputUsed < Input.size()) {
      const auto byte = static_cast<std::uint8_t>(Input[InputUsed++]);
      if (auto key = Keys->Feed(byte)) return key;
    }
    Input.clear();
    InputUsed = 0;
    return std::nullopt;
  }

  enum class Wake { Input, Quiet, Resize, Ended, Signal };
  struct WakeReason {
    Wake What;
    int SignalNumber = 0;
  };

  // How long a begun sequence may still wait for its next byte; -1 when no
  // sequence has begun.
  int EscapeWaitMs() const {
    if (!Keys->Waiting()) return -1;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - InputAt).count();
    return static_cast<int>(std::max<long long>(0, EscapeDelayMs - waited));
  }

  // Sleeps until the terminal has sent bytes (then read into `Input`), a
  // watched signal arrives, or `timeout_ms` (-1: no limit) has passed.
  WakeReason Sleep(int timeout_ms) {
    std::array<pollfd, 2> fds{{{InputFd, POLLIN, 0}, {Signals->Fd(), POLLIN, 0}}};
    const int ready = poll(fds.data(), fds.size(), timeout_ms);
    if (ready < 0) return {errno == EINTR ? Wake::Input : Wake::Ended};
    if (ready == 0) return {Wake::Quiet};
    if (fds[1].revents & POLLIN) {
      if (const int signal_number = Signals->Take()) {
        if (signal_number == SIGWINCH) return {Wake::Resize};
        return {Wake::Signal, signal_number};
      }
    }
    if (fds[0].revents & POLLIN) {
      std::array<char, 4096> bytes;
      const ssize_t n = read(InputFd, bytes.data(), bytes.size());
      if (n > 0) {
        Input.append(bytes.data(), static_cast<std::size_t>(n));
        InputAt = Clock::now();
        return {Wake::Input};
      }
      // A tty in raw mode reads nothing only at its end, and fails once hung up.
      if (n == 0 || (errno != EINTR && errno != EAGAIN)) return {Wake::Ended};
      return {Wake::Input};
    }
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return {Wake::Ended};
    return {Wake::Input};
  }
};

// A set, non-empty NO_COLOR asks for no colours, whatever the terminal can do.
TerminalBackend::TerminalBackend(bool locale_utf8, int fewest_rows) : utf8_(locale_utf8), fewest_rows_(fewest_rows) {
  const char* no_color = std::getenv("NO_COLOR");
  monochrome_ = no_color != nullptr && *no_color != '\0';
}

TerminalBackend::~TerminalBackend() { Restore(); }

void TerminalBackend::GiveUp(std::string_view reason) {
  // The reason may quote TERM, which can hold anything.
  const std::string line = "kelmo: " + Printable(reason) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  mode_ = Mode::NoTerminal;
}

int TerminalBackend::StartFullScreen() {
  if (mode_ != Mode::Plain) return rows_;
  // ncursesw draws and reads wide characters in the program's locale.
  std::setlocale(LC_CTYPE, "");
  auto session = std::make_unique<Session>();
  session->Utf8 = utf8_;
  session->FewestRows = fewest_rows_;
  FILE* out = stdout;
  FILE* in = stdin;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    // Input or output is redirected: the screen still belongs on the user's terminal.
    if (!session->OpenTty()) {
      GiveUp(std::string("no terminal: ") + kNoScreen);
      return rows_;
    }
    out = session->TtyOut;
    in = session->TtyIn;
  }
  session->InputFd = fileno(in);
  session->OutputFd = fileno(out);

  // Watched before ncurses starts, so that a signal during the start waits for the key wait.
  session->Signals.emplace();
  tcgetattr(session->InputFd, &session->ModesAtStart);
  const TerminalFitness fitness = CheckTerminalType(session->OutputFd);
  session->CursesScreen = fitness == TerminalFitness::Usable ? newterm(nullptr, out, in) : nullptr;
  if (session->CursesScreen == nullptr) {
    session->Signals.reset();
    session->CloseTty();
    const char* type = std::getenv("TERM");
    const std::string name = type == nullptr ? "" : type;
    GiveUp(name.empty() ? std::string("TERM is not set: ") + kNoScreen
           : fitness == TerminalFitness::CannotPlaceCursor
               ? "terminal type \"" + name + "\" cannot place the cursor: " + kNoScreen
               : "terminal type \"" + name + "\" is unknown: " + kNoScreen);
    return rows_;
  }
  session->SetUpCurses(!monochrome_);
  monochrome_ = session->Colours == 0;
  rows_ = std::clamp(LINES, 25, 255);
  session_ = std::move(session);
  mode_ = Mode::FullScreen;
  return rows_;
}

void TerminalBackend::WritePlainLine(std::string_view text) {
  // While the full screen runs, the terminal is ncurses'; the line is on the model.
  if (mode_ == Mode::FullScreen) return;
  std::string line;
  line.reserve(text.size() * 3 + 1);
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (utf8_) {
      AppendUtf8(line, Cp437Glyph(byte));
    } else {
      line += Cp437Ascii(byte);
    }
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

KeyPair TerminalBackend::WaitForKey(const Screen& screen) {
  if (mode_ == Mode::Plain) StartFullScreen();
  if (mode_ != Mode::FullScreen || session_->InputEnded) return kEscKey;
  Session& session = *session_;
  if (session.ResizePending) {
    session.ResizePending = false;
    session.Resize();
    return kResizeKey;
  }
  session.Show(screen);
  for (;;) {
    // While the terminal is too small for the window, only ESC acts: nothing
    // else would be seen doing anything.
    if (auto key = session.DecodeInput()) {
      // Where nothing could continue kelmo, Ctrl-Z is a key with no action.
      if (*key == kCtrlZ && Session::CanBeStopped()) {
        if (session.Suspend()) return kResizeKey;
        session.Show(screen);  // whole: Resize() had it sent anew
        continue;
      }
      if (session.TooSmall() && *key != kEscKey) continue;
      return *key;
    }
    // A begun sequence waits the escape delay for its next byte.
    const Session::WakeReason reason = session.Sleep(session.EscapeWaitMs());
    switch (reason.What) {
      case Session::Wake::Input:
        break;
      case Session::Wake::Quiet:
        if (auto key = session.Keys->Expire()) {
          if (!session.TooSmall() || *key == kEscKey) return *key;
        }
        break;
      case Session::Wake::Resize:
        session.Resize();
        return kResizeKey;
      case Session::Wake::Ended:
        // End of input or hang-up: no key can come any more, and nothing may spin.
        session.InputEnded = true;
        return kEscKey;
      case Session::Wake::Signal:
        DieOf(reason.SignalNumber);
    }
  }
}

int TerminalBackend::TerminalRows() const { return mode_ == Mode::FullScreen ? LINES : 25; }

bool TerminalBackend::IsMonochrome() const { return monochrome_; }

bool TerminalBackend::WhileReading() {
  if (mode_ != Mode::FullScreen) return true;
  Session& session = *session_;
  if (session.InputEnded) return false;
  // What has come meanwhile, without waiting; a few rounds, so that a flood
  // of input cannot hold the read up.
  for (int round = 0; round < 4; ++round) {
    const Session::WakeReason reason = session.Sleep(0);
    if (reason.What == Session::Wake::Quiet) break;
    if (reason.What == Session::Wake::Resize) session.ResizePending = true;
    if (reason.What == Session::Wake::Signal) DieOf(reason.SignalNumber);
    if (reason.What == Session::Wake::Ended) {
      session.InputEnded = true;
      return false;
    }
  }
  // Keys are kept for the next key wait, but ESC and Ctrl-C stop the read. A
  // lone ESC is the key only once its delay has passed: a read that blocks
  // would never come back to see it, so the delay is waited for here.
  std::deque<KeyPair> keys;
  for (;;) {
    while (auto key = session.DecodeInput()) keys.push_back(*key);
    if (!session.Keys->Waiting()) break;
    const Session::WakeReason reason = session.Sleep(session.EscapeWaitMs());
    if (reason.What == Session::Wake::Quiet) {
      if (auto key = session.Keys->Expire()) keys.push_back(*key);
    } else if (reason.What == Session::Wake::Signal) {
      DieOf(reason.SignalNumber);
    } else if (reason.What == Session::Wake::Resize) {
      session.ResizePending = true;
    } else if (reason.What == Session::Wake::Ended) {
      session.InputEnded = true;
      return false;
    }
  }
  for (const KeyPair& key : keys) {
    // What was typed for a list that is not shown goes with it.
    if (key == kEscKey || key == kCtrlC) return false;
  }
  session.TypedAhead = std::move(keys);
  return true;
}

int TerminalBackend::InterruptingInput() const { return mode_ == Mode::FullScreen ? session_->InputFd : -1; }

// A non-UTF-8 locale shows one ASCII look-alike per cell.
bool TerminalBackend::ShowsWideCharacters() const { return utf8_; }

void TerminalBackend::Restore() {
  if (mode_ != Mode::FullScreen) return;
  Session& session = *session_;
  set_term(session.CursesScreen);
  session.ResetShape();
  if (!session.HasAlternateScreen) {
    // Nothing brings back what the terminal showed before: at least the
    // window goes, in the terminal's own colours.
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
    wbkgdset(stdscr, ' ');
    werase(stdscr);
    wmove(stdscr, 0, 0);
    clearok(curscr, TRUE);
    wrefresh(stdscr);
  }
  endwin();  // leaves the alternate screen and puts back the tty modes saved at the start
  DisarmCrashRestore();
  delscreen(session.CursesScreen);
  session.CloseTty();
  // A signal that came after the last key wait is delivered here, after the
  // terminal is back.
  session.Signals.reset();
  session_.reset();
  mode_ = Mode::Restored;
}

void TerminalBackend::DieOf(int signal_number) {
  Restore();
  DieOfSignal(signal_number);
}
