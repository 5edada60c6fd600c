#include "platform/terminal.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_type.h"

namespace {

// The signals that end a run from outside, and the resize signal. They are
// blocked and read from a signalfd beside the terminal, so the key wait wakes
// for them without a handler and without a race between a check and poll().
// SIGINT can only come from outside, since raw mode makes Ctrl-C a key; it is
// watched too, or ncurses' own handler would end the run with exit code 1
// instead of letting the process die of the signal.
constexpr std::array<int, 5> kWatchedSignals{SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGWINCH};

// What a run without a terminal is told, after the reason.
constexpr const char* kNoScreen = "the screen cannot be shown and every key reads as ESC";

// How long a lone ESC waits for the rest of a key's sequence before it counts
// as the ESC key, unless ESCDELAY says otherwise: long enough for a sequence
// split by a slow link, short enough not to be felt.
constexpr int kEscapeDelayMs = 100;
constexpr int kLongestEscapeDelayMs = 10000;

int EscapeDelayMs() {
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr || *text == '\0') return kEscapeDelayMs;
  char* end = nullptr;
  errno = 0;
  const long ms = std::strtol(text, &end, 10);
  if (*end != '\0' || errno != 0 || ms < 0) return kEscapeDelayMs;  // not a number of milliseconds
  return static_cast<int>(std::min<long>(ms, kLongestEscapeDelayMs));
}

// PC colour numbers run blue-green-red in bits 0-2, ANSI ones red-green-blue.
short AnsiColour(int pc_colour) {
  return static_cast<short>(((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2) | (pc_colour & 8));
}

// Without colours every PC colour is a shade of grey: its brightness in the
// VGA palette (Rec. 709 weights) in four steps, black to white.
constexpr int Luma(int r, int g, int b) { return (2126 * r + 7152 * g + 722 * b) / 10000; }
constexpr int ShadeOf(int luma) { return luma < 40 ? 0 : luma < 110 ? 1 : luma < 180 ? 2 : 3; }
constexpr std::array<int, 16> kShade{
    ShadeOf(Luma(0, 0, 0)),     ShadeOf(Luma(0, 0, 170)),    ShadeOf(Luma(0, 170, 0)),    ShadeOf(Luma(0, 170, 170)),
    ShadeOf(Luma(170, 0, 0)),   ShadeOf(Luma(170, 0, 170)),  ShadeOf(Luma(170, 85, 0)),   ShadeOf(Luma(170, 170, 170)),
    ShadeOf(Luma(85, 85, 85)),  ShadeOf(Luma(85, 85, 255)),  ShadeOf(Luma(85, 255, 85)),  ShadeOf(Luma(85, 255, 255)),
    ShadeOf(Luma(255, 85, 85)), ShadeOf(Luma(255, 85, 255)), ShadeOf(Luma(255, 255, 85)), ShadeOf(Luma(255, 255, 255))};

bool IsUtf8Codeset(const char* codeset) {
  return codeset != nullptr && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
}

// The user's locale, asked without changing the program's: plain output
// happens before anything else has set one.
bool UserLocaleIsUtf8() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return false;
  const bool utf8 = IsUtf8Codeset(nl_langinfo_l(CODESET, locale));
  freelocale(locale);
  return utf8;
}

bool HasCapability(const char* value) { return value != nullptr && value != reinterpret_cast<const char*>(-1); }

}  // namespace

struct TerminalBackend::Session {
  SCREEN* CursesScreen = nullptr;
  // Set when the terminal is /dev/tty rather than standard input and output.
  FILE* TtyOut = nullptr;
  FILE* TtyIn = nullptr;
  int InputFd = -1;
  int OutputFd = -1;

  int SignalFd = -1;
  sigset_t Watched{};
  sigset_t OldMask{};
  std::array<struct sigaction, kWatchedSignals.size()> OldActions{};

  bool Utf8 = true;
  int Colours = 0;  // 16 or more, 8, or 0 for none
  struct Style {
    attr_t Attrs = A_NORMAL;
    short Pair = 0;
  };
  std::array<std::optional<Style>, 256> Styles{};
  std::array<short, 256> PairOf{};  // colour pair of a foreground/background combination, 0 = none yet
  short NextPair = 1;               // pair 0 is the terminal's own colours, never a PC colour

  // Untouched: kelmo has not changed the cursor, which looks as the user has it.
  // Own: the user's shape again after a change.
  enum class CursorLook { Untouched, Own, Hidden, Underline, Block };
  CursorLook Cursor = CursorLook::Untouched;
  const char* SetShapeCap = nullptr;    // terminfo Ss
  const char* ResetShapeCap = nullptr;  // terminfo Se
  bool ShapeSent = false;               // the terminal shows a shape of kelmo's (Ss)

  std::optional<KeyDecoder> Keys;
  int EscapeDelayMs = kEscapeDelayMs;
  std::string Input;  // read from the terminal, not yet decoded
  std::size_t InputUsed = 0;
  bool InputEnded = false;

  // An ignored signal (nohup) stays ignored and unwatched: Linux keeps even
  // an ignored signal pending while it is blocked.
  void WatchSignals() {
    sigemptyset(&Watched);
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
      sigaction(kWatchedSignals[i], nullptr, &OldActions[i]);
      if (OldActions[i].sa_handler != SIG_IGN) sigaddset(&Watched, kWatchedSignals[i]);
    }
    sigprocmask(SIG_BLOCK, &Watched, &OldMask);
    SignalFd = signalfd(-1, &Watched, SFD_CLOEXEC | SFD_NONBLOCK);
  }

  void UnwatchSignals() {
    // ncurses put its own handlers on some of these; the run's are the ones from before.
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
      sigaction(kWatchedSignals[i], &OldActions[i], nullptr);
    }
    if (SignalFd >= 0) close(SignalFd);
    SignalFd = -1;
    sigprocmask(SIG_SETMASK, &OldMask, nullptr);
  }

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
    SetShapeCap = tigetstr("Ss");
    ResetShapeCap = tigetstr("Se");
    if (colours_wanted && has_colors() && start_color() == OK) {
      Colours = COLORS >= 16 ? 16 : COLORS >= 8 ? 8 : 0;
    }
  }

  // The controlling terminal, for reading and for writing.
  bool OpenTty() {
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return false;
    TtyOut = fdopen(tty, "w");
    if (TtyOut == nullptr) {
      close(tty);
      return false;
    }
    const int tty_copy = fcntl(tty, F_DUPFD_CLOEXEC, 0);
    TtyIn = tty_copy >= 0 ? fdopen(tty_copy, "r") : nullptr;
    if (TtyIn == nullptr) {
      if (tty_copy >= 0) close(tty_copy);
      std::fclose(TtyOut);
      TtyOut = nullptr;
      return false;
    }
    return true;
  }

  void CloseTty() {
    if (TtyOut) std::fclose(TtyOut);
    if (TtyIn) std::fclose(TtyIn);
    TtyOut = TtyIn = nullptr;
  }

  short PairFor(int fg, int bg) {
    short& pair = PairOf[bg * 16 + fg];
    if (pair == 0 && NextPair < COLOR_PAIRS) {
      init_pair(NextPair, AnsiColour(fg), AnsiColour(bg));
      pair = NextPair++;
    }
    return pair;  // out of pairs: the terminal's own colours
  }

  Style StyleFor(std::uint8_t attribute) {
    if (Styles[attribute]) return *Styles[attribute];
    const int fg = attribute & 15;
    const int bg = attribute >> 4;
    Style style;
    if (Colours >= 16) {
      style.Pair = PairFor(fg, bg);
    } else if (Colours >= 8) {
      style.Pair = PairFor(fg & 7, bg & 7);
      if (fg & 8) style.Attrs |= A_BOLD;
    } else if (kShade[bg] > kShade[fg]) {
      // Reversed where the background is the lighter shade; a dark one is
      // underlined too, so that two reversed colours stay apart: the list
      // rows on cyan and the marked row on brown.
      style.Attrs |= A_REVERSE;
      if (kShade[bg] == 1) style.Attrs |= A_UNDERLINE;
    } else if (fg & 8) {
      style.Attrs |= A_BOLD;
    }
    Styles[attribute] = style;
    return style;
  }

  void DrawRow(const Screen& model, int row, int columns) {
    if (Utf8) {
      std::array<cchar_t, Screen::kColumns> cells{};
      for (int col = 0; col < columns; ++col) {
        const Cell& cell = model.At(col + 1, row + 1);
        const Style style = StyleFor(cell.Attr);
        const wchar_t glyph[2] = {static_cast<wchar_t>(Cp437Glyph(cell.Char)), L'\0'};
        setcchar(&cells[col], glyph, style.Attrs, style.Pair, nullptr);
      }
      mvwadd_wchnstr(stdscr, row, 0, cells.data(), columns);
    } else {
      std::array<chtype, Screen::kColumns> cells{};
      for (int col = 0; col < columns; ++col) {
        const Cell& cell = model.At(col + 1, row + 1);
        const Style style = StyleFor(cell.Attr);
        cells[col] = static_cast<chtype>(static_cast<unsigned char>(Cp437Ascii(cell.Char))) | style.Attrs |
                     static_cast<chtype>(COLOR_PAIR(style.Pair));
      }
      mvwaddchnstr(stdscr, row, 0, cells.data(), columns);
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
  void SendCapability(const char* sequence) const {
    std::string_view rest(sequence);
    while (!rest.empty()) {
      const ssize_t n = write(OutputFd, rest.data(), rest.size());
      if (n > 0) {
        rest.remove_prefix(static_cast<std::size_t>(n));
      } else if (n < 0 && errno != EINTR) {
        return;  // the terminal is gone: nothing to show a cursor on
      }
    }
  }

  void ResetShape() {
    if (!ShapeSent) return;
    SendCapability(HasCapability(ResetShapeCap) ? ResetShapeCap : tiparm(SetShapeCap, 0));
    ShapeSent = false;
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
      SendCapability(tiparm(SetShapeCap, underline ? 3 : 1));  // blinking, as the PC's cursor
      ShapeSent = true;
    } else {
      curs_set(underline ? 1 : 2);
    }
  }

  void Show(const Screen& model) {
    const int rows = std::min(model.Rows, LINES);
    const int columns = std::min(Screen::kColumns, COLS);
    for (int row = 0; row < rows; ++row) DrawRow(model, row, columns);
    const bool cursor_inside =
        model.CursorRow >= 1 && model.CursorRow <= rows && model.CursorCol >= 1 && model.CursorCol <= columns;
    SetCursorLook(cursor_inside ? LookOf(model.CursorShape) : CursorLook::Hidden);
    if (cursor_inside) wmove(stdscr, model.CursorRow - 1, model.CursorCol - 1);
    wnoutrefresh(stdscr);
    doupdate();
  }

  void Resize(const Screen& model) {
    winsize size{};
    if (ioctl(InputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      resizeterm(size.ws_row, size.ws_col);
    }
    // The terminal may have rearranged what it showed: send everything again.
    clearok(curscr, TRUE);
    Show(model);
  }

  // The next key among the bytes read so far, if they complete one.
  std::optional<KeyPair> DecodeInput() {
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

  // Sleeps until the terminal has sent bytes (then read into `input`), a
  // watched signal arrives, or `timeout_ms` (-1: no limit) has passed.
  WakeReason Sleep(int timeout_ms) {
    std::array<pollfd, 2> fds{{{InputFd, POLLIN, 0}, {SignalFd, POLLIN, 0}}};
    const int ready = poll(fds.data(), fds.size(), timeout_ms);
    if (ready < 0) return {errno == EINTR ? Wake::Input : Wake::Ended};
    if (ready == 0) return {Wake::Quiet};
    if (fds[1].revents & POLLIN) {
      signalfd_siginfo info{};
      if (read(SignalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (info.ssi_signo == SIGWINCH) return {Wake::Resize};
        return {Wake::Signal, static_cast<int>(info.ssi_signo)};
      }
    }
    if (fds[0].revents & POLLIN) {
      std::array<char, 4096> bytes;
      const ssize_t n = read(InputFd, bytes.data(), bytes.size());
      if (n > 0) {
        Input.append(bytes.data(), static_cast<std::size_t>(n));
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
TerminalBackend::TerminalBackend() {
  const char* no_color = std::getenv("NO_COLOR");
  monochrome_ = no_color != nullptr && *no_color != '\0';
}

TerminalBackend::~TerminalBackend() { Restore(); }

bool TerminalBackend::LocaleIsUtf8() {
  if (!utf8_) utf8_ = UserLocaleIsUtf8();
  return *utf8_;
}

void TerminalBackend::GiveUp(std::string_view reason) {
  std::fprintf(stderr, "kelmo: %.*s\n", static_cast<int>(reason.size()), reason.data());
  std::fflush(stderr);
  mode_ = Mode::NoTerminal;
}

int TerminalBackend::StartFullScreen() {
  if (mode_ != Mode::Plain) return rows_;
  // ncursesw draws and reads wide characters in the program's locale.
  std::setlocale(LC_CTYPE, "");
  auto session = std::make_unique<Session>();
  session->Utf8 = LocaleIsUtf8();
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
  session->WatchSignals();
  const TerminalFitness fitness = CheckTerminalType(session->OutputFd);
  session->CursesScreen = fitness == TerminalFitness::Usable ? newterm(nullptr, out, in) : nullptr;
  if (session->CursesScreen == nullptr) {
    session->UnwatchSignals();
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
  const bool utf8 = LocaleIsUtf8();
  std::string line;
  line.reserve(text.size() * 3 + 1);
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (utf8) {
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
  session.Show(screen);
  for (;;) {
    if (auto key = session.DecodeInput()) return *key;
    // A begun sequence waits the escape delay for its next byte.
    const Session::WakeReason reason = session.Sleep(session.Keys->Waiting() ? session.EscapeDelayMs : -1);
    switch (reason.What) {
      case Session::Wake::Input:
        break;
      case Session::Wake::Quiet:
        if (auto key = session.Keys->Expire()) return *key;
        break;
      case Session::Wake::Resize:
        session.Resize(screen);
        break;
      case Session::Wake::Ended:
        // End of input or hang-up: no key can come any more, and nothing may spin.
        session.InputEnded = true;
        return kEscKey;
      case Session::Wake::Signal:
        DieOf(reason.SignalNumber);
    }
  }
}

bool TerminalBackend::IsMonochrome() const { return monochrome_; }

void TerminalBackend::Restore() {
  if (mode_ != Mode::FullScreen) return;
  Session& session = *session_;
  set_term(session.CursesScreen);
  session.ResetShape();
  endwin();  // leaves the alternate screen and puts back the tty modes saved at the start
  delscreen(session.CursesScreen);
  session.CloseTty();
  // A signal that came after the last key wait is delivered here, after the
  // terminal is back.
  session.UnwatchSignals();
  session_.reset();
  mode_ = Mode::Restored;
}

void TerminalBackend::DieOf(int signal_number) {
  Restore();
  std::signal(signal_number, SIG_DFL);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal_number);
  std::_Exit(128 + signal_number);  // only if the signal could not end the process
}
