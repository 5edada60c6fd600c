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
  SCREEN* screen = nullptr;
  // Set when the terminal is /dev/tty rather than standard input and output.
  FILE* tty_out = nullptr;
  FILE* tty_in = nullptr;
  int input_fd = -1;
  int output_fd = -1;

  int signal_fd = -1;
  sigset_t watched{};
  sigset_t old_mask{};
  std::array<struct sigaction, kWatchedSignals.size()> old_actions{};

  bool utf8 = true;
  int colours = 0;  // 16 or more, 8, or 0 for none
  struct Style {
    attr_t attrs = A_NORMAL;
    short pair = 0;
  };
  std::array<std::optional<Style>, 256> styles{};
  std::array<short, 256> pair_of{};  // colour pair of a foreground/background combination, 0 = none yet
  short next_pair = 1;               // pair 0 is the terminal's own colours, never a PC colour

  // Untouched: kelmo has not changed the cursor, which looks as the user has it.
  // Own: the user's shape again after a change.
  enum class CursorLook { Untouched, Own, Hidden, Underline, Block };
  CursorLook cursor = CursorLook::Untouched;
  const char* set_shape = nullptr;    // terminfo Ss
  const char* reset_shape = nullptr;  // terminfo Se
  bool shape_sent = false;            // the terminal shows a shape of kelmo's (Ss)

  std::optional<KeyDecoder> keys;
  int escape_delay_ms = kEscapeDelayMs;
  std::string input;  // read from the terminal, not yet decoded
  std::size_t input_used = 0;
  bool input_ended = false;

  // An ignored signal (nohup) stays ignored and unwatched: Linux keeps even
  // an ignored signal pending while it is blocked.
  void WatchSignals() {
    sigemptyset(&watched);
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
      sigaction(kWatchedSignals[i], nullptr, &old_actions[i]);
      if (old_actions[i].sa_handler != SIG_IGN) sigaddset(&watched, kWatchedSignals[i]);
    }
    sigprocmask(SIG_BLOCK, &watched, &old_mask);
    signal_fd = signalfd(-1, &watched, SFD_CLOEXEC | SFD_NONBLOCK);
  }

  void UnwatchSignals() {
    // ncurses put its own handlers on some of these; the run's are the ones from before.
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
      sigaction(kWatchedSignals[i], &old_actions[i], nullptr);
    }
    if (signal_fd >= 0) close(signal_fd);
    signal_fd = -1;
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  }

  void SetUpCurses(bool colours_wanted) {
    set_term(screen);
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
    keys.emplace(std::move(bindings));
    escape_delay_ms = EscapeDelayMs();
    set_shape = tigetstr("Ss");
    reset_shape = tigetstr("Se");
    if (colours_wanted && has_colors() && start_color() == OK) {
      colours = COLORS >= 16 ? 16 : COLORS >= 8 ? 8 : 0;
    }
  }

  // The controlling terminal, for reading and for writing.
  bool OpenTty() {
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return false;
    tty_out = fdopen(tty, "w");
    if (tty_out == nullptr) {
      close(tty);
      return false;
    }
    const int tty_copy = fcntl(tty, F_DUPFD_CLOEXEC, 0);
    tty_in = tty_copy >= 0 ? fdopen(tty_copy, "r") : nullptr;
    if (tty_in == nullptr) {
      if (tty_copy >= 0) close(tty_copy);
      std::fclose(tty_out);
      tty_out = nullptr;
      return false;
    }
    return true;
  }

  void CloseTty() {
    if (tty_out) std::fclose(tty_out);
    if (tty_in) std::fclose(tty_in);
    tty_out = tty_in = nullptr;
  }

  short PairFor(int fg, int bg) {
    short& pair = pair_of[bg * 16 + fg];
    if (pair == 0 && next_pair < COLOR_PAIRS) {
      init_pair(next_pair, AnsiColour(fg), AnsiColour(bg));
      pair = next_pair++;
    }
    return pair;  // out of pairs: the terminal's own colours
  }

  Style StyleFor(std::uint8_t attribute) {
    if (styles[attribute]) return *styles[attribute];
    const int fg = attribute & 15;
    const int bg = attribute >> 4;
    Style style;
    if (colours >= 16) {
      style.pair = PairFor(fg, bg);
    } else if (colours >= 8) {
      style.pair = PairFor(fg & 7, bg & 7);
      if (fg & 8) style.attrs |= A_BOLD;
    } else if (kShade[bg] > kShade[fg]) {
      // Reversed where the background is the lighter shade; a dark one is
      // underlined too, so that two reversed colours stay apart: the list
      // rows on cyan and the marked row on brown.
      style.attrs |= A_REVERSE;
      if (kShade[bg] == 1) style.attrs |= A_UNDERLINE;
    } else if (fg & 8) {
      style.attrs |= A_BOLD;
    }
    styles[attribute] = style;
    return style;
  }

  void DrawRow(const Screen& model, int row, int columns) {
    if (utf8) {
      std::array<cchar_t, Screen::Columns> cells{};
      for (int col = 0; col < columns; ++col) {
        const Cell& cell = model.At(col + 1, row + 1);
        const Style style = StyleFor(cell.Attr);
        const wchar_t glyph[2] = {static_cast<wchar_t>(Cp437Glyph(cell.Char)), L'\0'};
        setcchar(&cells[col], glyph, style.attrs, style.pair, nullptr);
      }
      mvwadd_wchnstr(stdscr, row, 0, cells.data(), columns);
    } else {
      std::array<chtype, Screen::Columns> cells{};
      for (int col = 0; col < columns; ++col) {
        const Cell& cell = model.At(col + 1, row + 1);
        const Style style = StyleFor(cell.Attr);
        cells[col] = static_cast<chtype>(static_cast<unsigned char>(Cp437Ascii(cell.Char))) | style.attrs |
                     static_cast<chtype>(COLOR_PAIR(style.pair));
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
      const ssize_t n = write(output_fd, rest.data(), rest.size());
      if (n > 0) {
        rest.remove_prefix(static_cast<std::size_t>(n));
      } else if (n < 0 && errno != EINTR) {
        return;  // the terminal is gone: nothing to show a cursor on
      }
    }
  }

  void ResetShape() {
    if (!shape_sent) return;
    SendCapability(HasCapability(reset_shape) ? reset_shape : tiparm(set_shape, 0));
    shape_sent = false;
  }

  // Sends only what changes the look: a cursor that keeps the user's shape
  // gets no shape, and one that was never hidden is not shown again (which
  // would send the terminal's cnorm, on some terminals a change of blinking).
  void SetCursorLook(CursorLook look) {
    if (look == cursor || (look == CursorLook::Own && cursor == CursorLook::Untouched)) return;
    const CursorLook before = cursor;
    cursor = look;
    if (look == CursorLook::Hidden) {
      curs_set(0);
      return;
    }
    if (look == CursorLook::Own) {
      ResetShape();
      if (before == CursorLook::Hidden || !HasCapability(set_shape)) curs_set(1);
      return;
    }
    const bool underline = look == CursorLook::Underline;
    if (HasCapability(set_shape)) {
      curs_set(1);
      SendCapability(tiparm(set_shape, underline ? 3 : 1));  // blinking, as the PC's cursor
      shape_sent = true;
    } else {
      curs_set(underline ? 1 : 2);
    }
  }

  void Show(const Screen& model) {
    const int rows = std::min(model.Rows, LINES);
    const int columns = std::min(Screen::Columns, COLS);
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
    if (ioctl(input_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      resizeterm(size.ws_row, size.ws_col);
    }
    // The terminal may have rearranged what it showed: send everything again.
    clearok(curscr, TRUE);
    Show(model);
  }

  // The next key among the bytes read so far, if they complete one.
  std::optional<KeyPair> DecodeInput() {
    while (input_used < input.size()) {
      const auto byte = static_cast<std::uint8_t>(input[input_used++]);
      if (auto key = keys->Feed(byte)) return key;
    }
    input.clear();
    input_used = 0;
    return std::nullopt;
  }

  enum class Wake { Input, Quiet, Resize, Ended, Signal };
  struct WakeReason {
    Wake wake;
    int signal_number = 0;
  };

  // Sleeps until the terminal has sent bytes (then read into `input`), a
  // watched signal arrives, or `timeout_ms` (-1: no limit) has passed.
  WakeReason Sleep(int timeout_ms) {
    std::array<pollfd, 2> fds{{{input_fd, POLLIN, 0}, {signal_fd, POLLIN, 0}}};
    const int ready = poll(fds.data(), fds.size(), timeout_ms);
    if (ready < 0) return {errno == EINTR ? Wake::Input : Wake::Ended};
    if (ready == 0) return {Wake::Quiet};
    if (fds[1].revents & POLLIN) {
      signalfd_siginfo info{};
      if (read(signal_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (info.ssi_signo == SIGWINCH) return {Wake::Resize};
        return {Wake::Signal, static_cast<int>(info.ssi_signo)};
      }
    }
    if (fds[0].revents & POLLIN) {
      std::array<char, 4096> bytes;
      const ssize_t n = read(input_fd, bytes.data(), bytes.size());
      if (n > 0) {
        input.append(bytes.data(), static_cast<std::size_t>(n));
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
  session->utf8 = LocaleIsUtf8();
  FILE* out = stdout;
  FILE* in = stdin;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    // Input or output is redirected: the screen still belongs on the user's terminal.
    if (!session->OpenTty()) {
      GiveUp(std::string("no terminal: ") + kNoScreen);
      return rows_;
    }
    out = session->tty_out;
    in = session->tty_in;
  }
  session->input_fd = fileno(in);
  session->output_fd = fileno(out);

  // Watched before ncurses starts, so that a signal during the start waits for the key wait.
  session->WatchSignals();
  const TerminalFitness fitness = CheckTerminalType(session->output_fd);
  session->screen = fitness == TerminalFitness::Usable ? newterm(nullptr, out, in) : nullptr;
  if (session->screen == nullptr) {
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
  monochrome_ = session->colours == 0;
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
  if (mode_ != Mode::FullScreen || session_->input_ended) return EscKey;
  Session& session = *session_;
  session.Show(screen);
  for (;;) {
    if (auto key = session.DecodeInput()) return *key;
    // A begun sequence waits the escape delay for its next byte.
    const Session::WakeReason reason = session.Sleep(session.keys->Waiting() ? session.escape_delay_ms : -1);
    switch (reason.wake) {
      case Session::Wake::Input:
        break;
      case Session::Wake::Quiet:
        if (auto key = session.keys->Expire()) return *key;
        break;
      case Session::Wake::Resize:
        session.Resize(screen);
        break;
      case Session::Wake::Ended:
        // End of input or hang-up: no key can come any more, and nothing may spin.
        session.input_ended = true;
        return EscKey;
      case Session::Wake::Signal:
        DieOf(reason.signal_number);
    }
  }
}

bool TerminalBackend::IsMonochrome() const { return monochrome_; }

void TerminalBackend::Restore() {
  if (mode_ != Mode::FullScreen) return;
  Session& session = *session_;
  set_term(session.screen);
  session.ResetShape();
  endwin();  // leaves the alternate screen and puts back the tty modes saved at the start
  delscreen(session.screen);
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
