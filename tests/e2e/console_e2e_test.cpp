// The terminal backend seen from outside: the console probe runs in a
// pseudo-terminal and its screen is read back through a terminal emulator.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "pty_session.h"
#include "support/scratch_folder.h"

namespace {

using namespace std::chrono_literals;

PtyOptions Probe(std::string mode = "keys") {
  PtyOptions options;
  options.Argv = {CONSOLE_PROBE, std::move(mode)};
  return options;
}

std::string KeyLine(int count, int key_char, int key_scan) {
  return "key " + std::to_string(count) + ": " + std::to_string(key_char) + " " + std::to_string(key_scan);
}

// The probe's key line counts the keys; a test types and waits for the count.
struct KeyProbe {
  explicit KeyProbe(PtyOptions options = Probe()) : Session(std::move(options)) {
    Started = Session.WaitForText("rows ") && Session.WaitStill();
  }
  // Sends `bytes` and waits for the probe to show that the next key read was
  // (key_char, key_scan).
  ::testing::AssertionResult Press(std::string_view bytes, int key_char, int key_scan) {
    Session.Send(bytes);
    ++Count;
    const std::string expected = KeyLine(Count, key_char, key_scan);
    if (Session.WaitForText(expected, 5s)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected \"" << expected << "\", the key line reads \""
                                         << Session.RowText(22) << "\"";
  }
  PtySession Session;
  bool Started = false;
  int Count = 0;
};

void ExpectModesAsAtStart(const PtySession& session) {
  const std::optional<termios> now = session.TtyModes();
  ASSERT_TRUE(now.has_value());
  const termios& before = session.ModesAtStart();
  EXPECT_TRUE(now->c_lflag & ECHO);
  EXPECT_TRUE(now->c_lflag & ICANON);
  EXPECT_TRUE(now->c_lflag & ISIG);
  EXPECT_EQ(now->c_lflag, before.c_lflag);
  EXPECT_EQ(now->c_iflag, before.c_iflag);
  EXPECT_EQ(now->c_oflag, before.c_oflag);
  EXPECT_EQ(now->c_cflag, before.c_cflag);
  EXPECT_EQ(std::memcmp(now->c_cc, before.c_cc, sizeof before.c_cc), 0);
}

// The colour scene at 80 x 25 (see console_probe.cpp): a double box in black
// on cyan at (5, 3), 40 x 8, a single box in yellow on blue at (10, 5),
// 20 x 4, a black-on-brown row at (5, 12) and blocks in yellow on black.
TEST(ConsoleE2e, BoxGlyphsAndPcColours) {
  PtySession s(Probe());
  ASSERT_TRUE(s.WaitForText("rows 25"));
  s.WaitStill();
  std::string ruler;
  for (int i = 0; i < 8; ++i) ruler += "1234567890";
  EXPECT_EQ(s.RowText(2), ruler);
  EXPECT_EQ(s.RowText(3), "    ╔════════════════ Top ═════════════════╗");
  EXPECT_EQ(s.RowText(4), "    ║                                      ║     ███▀▀▀");
  EXPECT_EQ(s.RowText(5), "    ║    ┌──────────────────┐              ║");
  EXPECT_EQ(s.RowText(6), "    ║    │                  │              ║");
  EXPECT_EQ(s.RowText(8), "    ║    └──────────────────┘              ║");
  EXPECT_EQ(s.RowText(10), "    ╚═══════════════ Bottom ═══════════════╝");
  EXPECT_EQ(s.RowText(12), "     black on brown");

  struct Expect {
    int Col, Row;
    const char* Glyph;
    int Fg, Bg;
  };
  const Expect cells[] = {
      {5, 3, "╔", 0, 3},   {6, 3, "═", 0, 3},   {44, 3, "╗", 0, 3},  {5, 4, "║", 0, 3},   {44, 9, "║", 0, 3},
      {5, 10, "╚", 0, 3},  {44, 10, "╝", 0, 3}, {23, 3, "T", 0, 3},  {10, 5, "┌", 14, 1}, {11, 5, "─", 14, 1},
      {29, 5, "┐", 14, 1}, {10, 6, "│", 14, 1}, {29, 7, "│", 14, 1}, {10, 8, "└", 14, 1}, {29, 8, "┘", 14, 1},
      {6, 12, "b", 0, 6},  {44, 12, " ", 0, 6}, {50, 4, "█", 14, 0}, {53, 4, "▀", 14, 0}, {1, 1, "r", 7, 0},
      {11, 6, " ", 7, 0},  {80, 25, " ", 7, 0},
  };
  for (const Expect& e : cells) {
    const ScreenCell cell = s.Cell(e.Col, e.Row);
    EXPECT_EQ(cell.Glyph, e.Glyph) << "at (" << e.Col << ", " << e.Row << ")";
    EXPECT_EQ(cell.Fg, e.Fg) << "at (" << e.Col << ", " << e.Row << ")";
    EXPECT_EQ(cell.Bg, e.Bg) << "at (" << e.Col << ", " << e.Row << ")";
  }
  EXPECT_TRUE(s.AltScreen());
  s.Send("q");
  EXPECT_TRUE(s.WaitExit().ExitedWith(0));
}

// Every byte as a cell, 16 a row: controls show their pictures and move
// nothing, 0 and 255 are blanks.
TEST(ConsoleE2e, EveryByteShowsItsGlyph) {
  PtySession s(Probe("glyphs"));
  ASSERT_TRUE(s.WaitForText("☺"));
  s.WaitStill();
  const char* rows[] = {
      " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼", "►◄↕‼¶§▬↨↑↓→←∟↔▲▼",  " !\"#$%&'()*+,-./", "0123456789:;<=>?",
      "@ABCDEFGHIJKLMNO", "PQRSTUVWXYZ[\\]^_", "`abcdefghijklmno",  "pqrstuvwxyz{|}~⌂",
      "ÇüéâäàåçêëèïîìÄÅ", "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ",  "áíóúñÑªº¿⌐¬½¼¡«»",  "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
      "└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",  "αßΓπΣσµτΦΘΩδ∞φε∩",  "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■",
  };
  for (int r = 0; r < 16; ++r) EXPECT_EQ(s.RowText(2 + r), rows[r]) << "row of bytes " << r * 16;
  EXPECT_EQ(s.Cell(16, 17).Glyph, " ");  // byte 255
  EXPECT_EQ(s.RowText(1), "");
  EXPECT_EQ(s.RowText(18), "");
  // Not one control byte went out as itself.
  for (char c : s.Output()) {
    const auto byte = static_cast<unsigned char>(c);
    const bool allowed = byte >= 0x20 || byte == 0x1B || byte == '\r' || byte == '\n' || byte == '\b' || byte == '\t';
    EXPECT_TRUE(allowed) << "byte " << int(byte) << " sent to the terminal";
  }
  s.Send("q");
  EXPECT_TRUE(s.WaitExit().ExitedWith(0));
}

TEST(ConsoleE2e, KeysArriveAsPcKeyPairs) {
  struct Key {
    const char* Name;
    std::string Bytes;
    int KeyChar, KeyScan;
  };
  const std::vector<Key> keys = {
      {"Up", KeySequence("Up"), 0, 72},
      {"Down", KeySequence("Down"), 0, 80},
      {"Left", KeySequence("Left"), 0, 75},
      {"Right", KeySequence("Right"), 0, 77},
      {"Home", KeySequence("Home"), 0, 71},
      {"End", KeySequence("End"), 0, 79},
      {"PgUp", KeySequence("PgUp"), 0, 73},
      {"PgDn", KeySequence("PgDn"), 0, 81},
      {"Ins", KeySequence("Ins"), 0, 82},
      {"Del", KeySequence("Del"), 0, 83},
      {"F1", KeySequence("F1"), 0, 59},
      {"F2", KeySequence("F2"), 0, 60},
      {"F3", KeySequence("F3"), 0, 61},
      {"F4", KeySequence("F4"), 0, 62},
      {"F5", KeySequence("F5"), 0, 63},
      {"F6", KeySequence("F6"), 0, 64},
      {"F7", KeySequence("F7"), 0, 65},
      {"F8", KeySequence("F8"), 0, 66},
      {"F9", KeySequence("F9"), 0, 67},
      {"F10", KeySequence("F10"), 0, 68},
      {"F11", KeySequence("F11"), 0, 133},
      {"F12", KeySequence("F12"), 0, 134},
      {"Enter", KeySequence("Enter"), 13, 0},
      {"LF", "\n", 13, 0},
      {"Backspace", KeySequence("Backspace"), 8, 0},
      {"Ctrl-H", "\b", 8, 0},
      {"Esc", KeySequence("Esc"), 27, 0},
      {"Tab", KeySequence("Tab"), 9, 0},
      // The same keys in the application keypad mode and other dialects.
      {"Up (SS3)", "\033OA", 0, 72},
      {"Left (SS3)", "\033OD", 0, 75},
      {"Home (SS3)", "\033OH", 0, 71},
      {"End (SS3)", "\033OF", 0, 79},
      {"Home (vt)", "\033[1~", 0, 71},
      {"End (vt)", "\033[4~", 0, 79},
      // Typed characters, and control characters as keys, not signals.
      {"s", "s", 115, 0},
      {"R", "R", 82, 0},
      {"blank", " ", 32, 0},
      {"Ctrl-C", "\x03", 3, 0},
      {"Ctrl-\\", "\x1c", 28, 0},
      {"Ctrl-Z", "\x1a", 26, 0},
      {"Ctrl-S", "\x13", 19, 0},
      {"Ctrl-Q", "\x11", 17, 0},
      {"Ctrl-D", "\x04", 4, 0},
      // A typed character is its code point; the text it is typed into decides its bytes.
      {"ä", "ä", 0xE4, 0},
      {"Ü", "Ü", 0xDC, 0},
      {"ß", "ß", 0xDF, 0},
      {"½", "½", 0xBD, 0},
      {"☺", "☺", 0x263A, 0},
      {"€", "€", 0x20AC, 0},
      {"😀", "😀", 0x1F600, 0},
  };
  KeyProbe probe;
  ASSERT_TRUE(probe.Started);
  for (const Key& key : keys) {
    ASSERT_TRUE(probe.Press(key.Bytes, key.KeyChar, key.KeyScan)) << key.Name;
    if (key.KeyChar == 27) std::this_thread::sleep_for(50ms);  // let the lone ESC stand alone
  }
  probe.Session.Send("q");
  EXPECT_TRUE(probe.Session.WaitExit().ExitedWith(0));
}

// Keyboard bytes are UTF-8 in every locale: what is no UTF-8 (Latin-1 ä,
// here) is dropped whole, and the keys after it arrive as typed.
TEST(ConsoleE2e, BytesThatAreNoUtf8AreDroppedInEveryLocale) {
  for (const char* locale : {"C.UTF-8", "C"}) {
    SCOPED_TRACE(locale);
    PtyOptions options = Probe();
    options.Env = {{"LC_ALL", locale}};
    KeyProbe probe(options);
    ASSERT_TRUE(probe.Started);
    EXPECT_TRUE(probe.Press("x", 'x', 0));
    EXPECT_TRUE(
        probe.Press("\xe4"
                    "b",
                    'b', 0));
    EXPECT_TRUE(probe.Press("c", 'c', 0));
    EXPECT_TRUE(probe.Press("ä", 0xE4, 0));
    // Nor are Ctrl-F1 and Shift-Up keys: they must not fall apart into ESC and letters.
    EXPECT_TRUE(probe.Press("\033[1;5P\033[1;2Ay", 'y', 0));
    probe.Session.Send("q");
    EXPECT_TRUE(probe.Session.WaitExit().ExitedWith(0));
  }
}

TEST(ConsoleE2e, EscapeDelay) {
  {
    // A sequence that arrives at once is one key; its pieces after the delay
    // are ESC and two characters.
    KeyProbe probe;
    ASSERT_TRUE(probe.Started);
    EXPECT_TRUE(probe.Press("\033[A", 0, 72));
    EXPECT_TRUE(probe.Press("\033", 27, 0));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(probe.Press("[", '[', 0));
    EXPECT_TRUE(probe.Press("A", 'A', 0));
  }
  {
    // ESCDELAY lengthens the wait: the same pieces are one key again.
    PtyOptions options = Probe();
    options.Env = {{"ESCDELAY", "1500"}};
    KeyProbe probe(options);
    ASSERT_TRUE(probe.Started);
    probe.Session.Send("\033");
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(probe.Press("[A", 0, 72));
  }
}

TEST(ConsoleE2e, TerminalBackInItsOldModeAfterTheRun) {
  KeyProbe probe;
  ASSERT_TRUE(probe.Started);
  PtySession& s = probe.Session;
  EXPECT_TRUE(s.AltScreen());
  const std::optional<termios> during = s.TtyModes();
  ASSERT_TRUE(during.has_value());
  EXPECT_FALSE(during->c_lflag & (ECHO | ICANON | ISIG));
  s.Send("q");
  EXPECT_TRUE(s.WaitExit().ExitedWith(0));
  ExpectModesAsAtStart(s);
  EXPECT_FALSE(s.AltScreen());
  EXPECT_TRUE(s.Cursor().Visible);
}

TEST(ConsoleE2e, SignalsRestoreTheTerminalAndEndTheProgram) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) {
    SCOPED_TRACE(strsignal(signal_number));
    KeyProbe probe;
    ASSERT_TRUE(probe.Started);
    ASSERT_TRUE(probe.Press("a", 'a', 0));
    probe.Session.Kill(signal_number);
    const ExitStatus status = probe.Session.WaitExit();
    EXPECT_TRUE(status.KilledBy(signal_number)) << "exit code " << status.Code << ", signal " << status.Signal;
    ExpectModesAsAtStart(probe.Session);
    EXPECT_FALSE(probe.Session.AltScreen());
  }
}

TEST(ConsoleE2e, HangupEndsTheProgram) {
  {
    KeyProbe probe;
    ASSERT_TRUE(probe.Started);
    probe.Session.Hangup();
    EXPECT_TRUE(probe.Session.WaitExit().KilledBy(SIGHUP));
  }
  {
    // With the hang-up signal ignored, the end of input answers ESC for every
    // read: the probe sees three in a row and ends instead of waiting forever.
    PtyOptions options = Probe();
    options.IgnoreHangup = true;
    KeyProbe probe(options);
    ASSERT_TRUE(probe.Started);
    probe.Session.Hangup();
    EXPECT_TRUE(probe.Session.WaitExit().ExitedWith(3));
  }
}

TEST(ConsoleE2e, NoTerminalAtAll) {
  const DetachedRun run = RunWithoutTerminal(Probe());
  EXPECT_TRUE(run.Status.ExitedWith(3)) << "exit code " << run.Status.Code << ", signal " << run.Status.Signal;
  EXPECT_EQ(run.Out, "");
  ASSERT_FALSE(run.Err.empty());
  EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << run.Err;
  EXPECT_NE(run.Err.find("no terminal"), std::string::npos) << run.Err;
}

TEST(ConsoleE2e, UnknownTerminalType) {
  PtyOptions options = Probe();
  options.Env = {{"TERM", "no-such-terminal"}};
  PtySession s(options);
  EXPECT_TRUE(s.WaitExit().ExitedWith(3));
  EXPECT_EQ(s.ScreenText().find("kelmo: terminal type \"no-such-terminal\" is unknown"), 0u) << s.ScreenText();
  EXPECT_EQ(s.Output().find('\n'), s.Output().size() - 1) << "one line, and nothing else";
  ExpectModesAsAtStart(s);
}

TEST(ConsoleE2e, RedirectedStreamsStillUseTheTerminal) {
  ScratchFolder dir;
  PtyOptions options = Probe();
  options.Dir = dir.Path();
  options.StdinPath = "/dev/null";
  options.StdoutPath = (dir.Path() / "out.txt").string();
  KeyProbe probe(options);
  ASSERT_TRUE(probe.Started);
  EXPECT_EQ(probe.Session.Cell(5, 3).Glyph, "╔");
  EXPECT_TRUE(probe.Press(KeySequence("Down"), 0, 80));
  probe.Session.Send("q");
  EXPECT_TRUE(probe.Session.WaitExit().ExitedWith(0));
  EXPECT_EQ(dir.Read("out.txt"), "");
  ExpectModesAsAtStart(probe.Session);
}

TEST(ConsoleE2e, AsciiLookAlikesOutsideUtf8) {
  PtyOptions options = Probe();
  options.Env = {{"LC_ALL", "C"}};
  PtySession s(options);
  ASSERT_TRUE(s.WaitForText("rows 25"));
  s.WaitStill();
  EXPECT_EQ(s.RowText(3), "    +---------------- Top -----------------+");
  EXPECT_EQ(s.RowText(4), "    |                                      |     ######");
  EXPECT_EQ(s.RowText(5), "    |    +------------------+              |");
  EXPECT_EQ(s.Cell(10, 5).Fg, 14);
  EXPECT_EQ(s.Cell(10, 5).Bg, 1);
  for (char c : s.Output()) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "a byte beyond ASCII";
  s.Send("q");
  EXPECT_TRUE(s.WaitExit().ExitedWith(0));
}

TEST(ConsoleE2e, EightColoursAndNone) {
  {
    PtyOptions options = Probe();
    options.Env = {{"TERM", "xterm"}};  // 8 colours: bright foregrounds in bold
    PtySession s(options);
    ASSERT_TRUE(s.WaitForText("rows 25"));
    s.WaitStill();
    EXPECT_EQ(s.Cell(10, 5).Fg, 14);
    EXPECT_TRUE(s.Cell(10, 5).Bold);
    EXPECT_EQ(s.Cell(10, 5).Bg, 1);
    EXPECT_EQ(s.Cell(5, 3).Fg, 0);
    EXPECT_EQ(s.Cell(5, 3).Bg, 3);
    EXPECT_FALSE(s.Cell(5, 3).Bold);
    s.Send("q");
    EXPECT_TRUE(s.WaitExit().ExitedWith(0));
  }
  for (const auto& env : std::vector<std::pair<std::string, std::string>>{{"NO_COLOR", "1"}, {"TERM", "vt100"}}) {
    SCOPED_TRACE(env.first + "=" + env.second);
    PtyOptions options = Probe();
    options.Env = {env};
    PtySession s(options);
    ASSERT_TRUE(s.WaitForText("rows 25"));
    s.WaitStill();
    // Reverse video where the background is the lighter shade of grey; a
    // dark background is underlined as well, so the marked row (brown)
    // stands apart from the list rows (cyan).
    const ScreenCell black_on_cyan = s.Cell(5, 3);
    EXPECT_TRUE(black_on_cyan.Reverse);
    EXPECT_FALSE(black_on_cyan.Underline);
    EXPECT_EQ(black_on_cyan.Fg, -1);
    EXPECT_EQ(black_on_cyan.Bg, -1);
    EXPECT_TRUE(s.Cell(6, 12).Reverse);  // black on brown
    EXPECT_TRUE(s.Cell(6, 12).Underline);
    EXPECT_FALSE(s.Cell(10, 5).Reverse);  // yellow on blue
    EXPECT_FALSE(s.Cell(1, 1).Reverse);   // light grey on black
    EXPECT_EQ(s.Cell(10, 5).Glyph, "┌");
    s.Send("q");
    EXPECT_TRUE(s.WaitExit().ExitedWith(0));
  }
}

TEST(ConsoleE2e, CursorPositionAndShapes) {
  KeyProbe probe;
  ASSERT_TRUE(probe.Started);
  PtySession& s = probe.Session;
  s.WaitStill();
  CursorState cursor = s.Cursor();
  EXPECT_EQ(cursor.Col, 10);
  EXPECT_EQ(cursor.Row, 24);
  EXPECT_TRUE(cursor.Visible);
  // The start word is the terminal's own cursor: no shape is sent for it.
  EXPECT_EQ(cursor.Look, CursorLook::Block);
  EXPECT_EQ(s.Output().find(" q"), std::string::npos);

  ASSERT_TRUE(probe.Press("o", 'o', 0));
  ASSERT_TRUE(probe.Press("a", 'a', 0));  // the shape shows at the next key wait
  s.WaitStill(50ms);
  EXPECT_EQ(s.Cursor().Look, CursorLook::Block);
  EXPECT_TRUE(s.Cursor().Visible);

  ASSERT_TRUE(probe.Press("h", 'h', 0));
  ASSERT_TRUE(probe.Press("a", 'a', 0));
  s.WaitStill(50ms);
  EXPECT_FALSE(s.Cursor().Visible);

  ASSERT_TRUE(probe.Press("i", 'i', 0));
  ASSERT_TRUE(probe.Press("a", 'a', 0));
  s.WaitStill(50ms);
  EXPECT_TRUE(s.Cursor().Visible);
  EXPECT_EQ(s.Cursor().Look, CursorLook::Underline);

  s.Send("q");
  EXPECT_TRUE(s.WaitExit().ExitedWith(0));
  EXPECT_TRUE(s.Cursor().Visible);
  EXPECT_EQ(s.Cursor().Look, CursorLook::Block);  // the terminal's own shape again
}

// Too narrow or too short for the 80 x 5 a window needs: one line asks for
// more room instead, and only ESC is a key meanwhile; wider, the 80 columns
// sit in the middle and the colour of the last clear fills the rest.
TEST(ConsoleE2e, TerminalSizes) {
  struct Case {
    int Rows, Cols;
    const char* Request;
  };
  for (const Case& c : {Case{20, 60, "Widen the terminal to 80 columns"}, Case{4, 120, "Widen the terminal to 5 rows"},
                        Case{3, 40, "Widen the terminal to 80 columns"}}) {
    SCOPED_TRACE(c.Request);
    PtyOptions options = Probe();
    options.Rows = c.Rows;
    options.Cols = c.Cols;
    PtySession s(options);
    ASSERT_TRUE(s.WaitForText(std::string(c.Request).substr(0, static_cast<std::size_t>(c.Cols))));
    s.WaitStill();
    EXPECT_EQ(s.RowText(2), "");
    EXPECT_FALSE(s.Cursor().Visible);
    s.Send("ab");
    s.Send("\033");
    std::this_thread::sleep_for(200ms);  // a lone ESC
    s.Send("q");
    s.WaitStill();
    s.Resize(25, 80);
    ASSERT_TRUE(s.WaitForText("rows 25"));
    EXPECT_TRUE(s.WaitForText(KeyLine(1, 27, 0)));
    s.Send("q");
    EXPECT_TRUE(s.WaitExit().ExitedWith(0));
  }
  {
    PtyOptions options = Probe();
    options.Rows = 40;
    options.Cols = 100;
    PtySession s(options);
    ASSERT_TRUE(s.WaitForText("rows 40"));
    s.WaitStill();
    EXPECT_EQ(s.RowText(1), std::string(10, ' ') + "rows 40");
    EXPECT_EQ(s.RowText(3), std::string(10, ' ') + "    ╔════════════════ Top ═════════════════╗");
    for (int row : {1, 12, 40}) {
      EXPECT_EQ(s.Cell(1, row).Bg, 0) << row;
      EXPECT_EQ(s.Cell(100, row).Bg, 0) << row;
    }
    EXPECT_EQ(s.Cell(15, 12).Bg, 6);  // black on brown, in its own place
    s.Send("q");
    EXPECT_TRUE(s.WaitExit().ExitedWith(0));
  }
}

TEST(ConsoleE2e, ResizeRepaints) {
  KeyProbe probe;
  ASSERT_TRUE(probe.Started);
  PtySession& s = probe.Session;
  s.WaitStill();
  s.Resize(30, 100);
  s.WaitStill();
  EXPECT_EQ(s.RowText(3), std::string(10, ' ') + "    ╔════════════════ Top ═════════════════╗");
  EXPECT_EQ(s.RowText(1), std::string(10, ' ') + "rows 25");
  s.Resize(20, 60);
  EXPECT_TRUE(s.WaitForText("Widen the terminal to 80 columns"));
  s.Resize(20, 80);
  s.WaitStill();
  EXPECT_EQ(s.RowText(3), "    ╔════════════════ Top ═════════════════╗");
  s.Send("b");  // the key line at row 22 is below the terminal now...
  s.WaitStill();
  s.Resize(25, 80);
  EXPECT_TRUE(s.WaitForText(KeyLine(1, 'b', 0)));  // ...and back when it grows
  EXPECT_EQ(s.Cell(44, 10).Glyph, "╝");
  s.Send("q");
  EXPECT_TRUE(s.WaitExit().ExitedWith(0));
}

// The browser-sized window of the probe (a frame at (4, 2), 21 rows from row
// 3, taglines numbered from 1, the mark in black on light grey): whatever
// ncurses chooses to send for a move, a scroll or a page, the terminal ends up
// showing exactly the model.
::testing::AssertionResult ShowsWindow(const PtySession& s, int top, int mark) {
  for (int i = 0; i < 21; ++i) {
    const int row = 3 + i;
    const std::string text = s.RowText(row);
    const std::string start = "   ║Tagline " + std::to_string(top + i + 1) + ":";
    const int bg = top + i == mark ? 7 : 1;
    if (text.rfind(start, 0) != 0 || s.Cell(75, row).Glyph != "║" || s.Cell(5, row).Bg != bg ||
        s.Cell(74, row).Bg != bg) {
      return ::testing::AssertionFailure() << "row " << row << " reads \"" << text << "\"";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(ConsoleE2e, ListWindowFollowsTheModel) {
  PtySession s(Probe("list"));
  ASSERT_TRUE(s.WaitForText("TAGFILE.TXT"));
  EXPECT_TRUE(s.WaitUntil([&] { return bool(ShowsWindow(s, 0, 0)); })) << ShowsWindow(s, 0, 0);
  struct Step {
    const char* Key;
    int Times, Top, Mark;
  };
  const Step steps[] = {
      {"Down", 20, 0, 20}, {"Down", 1, 1, 21},   {"PgDn", 1, 22, 42},   {"Up", 21, 21, 21},
      {"Home", 1, 0, 0},   {"End", 1, 179, 199}, {"PgUp", 1, 158, 178},
  };
  for (const Step& step : steps) {
    for (int i = 0; i < step.Times; ++i) s.SendKey(step.Key);
    EXPECT_TRUE(s.WaitUntil([&] { return bool(ShowsWindow(s, step.Top, step.Mark)); }))
        << step.Key << ": " << ShowsWindow(s, step.Top, step.Mark);
  }
  EXPECT_FALSE(s.Cursor().Visible);
  s.Send("q");
  EXPECT_TRUE(s.WaitExit().ExitedWith(0));
}

TEST(ConsoleE2e, PlainLineBeforeTheFullScreen) {
  {
    PtySession s(Probe("plain"));
    EXPECT_TRUE(s.WaitExit().ExitedWith(0));
    EXPECT_EQ(s.Output(), "plain ☺ ä ╔═╗ line\r\n");
    EXPECT_FALSE(s.AltScreen());
  }
  {
    PtyOptions options = Probe("plain");
    options.Env = {{"LC_ALL", "C"}};
    PtySession s(options);
    EXPECT_TRUE(s.WaitExit().ExitedWith(0));
    EXPECT_EQ(s.Output(), "plain o a +-+ line\r\n");
  }
}

}  // namespace
