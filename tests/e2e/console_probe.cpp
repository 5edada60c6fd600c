// A test-only program: draws through the console operations on the real
// terminal backend and shows the key pairs it reads, so that the end-to-end
// tests and the terminal benchmark can look at the terminal from outside.
//
//   console_probe [keys]  boxes in three colour pairs, then "key N: char scan"
//                         on row 22 for every key read; i, o and h switch the
//                         cursor to insert, overwrite and hidden
//   console_probe list    a 21-row list in a double frame, as the browser
//                         draws it, with a marked row that the cursor keys move
//   console_probe glyphs  all 256 bytes, 16 a row from row 2, then as keys
//   console_probe plain   one plain line, without ever starting the full screen
//
// q ends with exit code 0; three ESC in a row (as a lost terminal gives) end
// with exit code 3.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "os/user_locale.h"
#include "term/terminal.h"
#include "toolkit/box.h"
#include "toolkit/console.h"
#include "toolkit/cursor_shape.h"

namespace {

constexpr int kQuitCode = 0;
constexpr int kLostCode = 3;

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

void DrawScene(Console& console) {
  Screen& screen = console.Screen;
  screen.CurrentAttr = 0x07;
  ClearScreen(console);
  MoveCursor(console, 1, 1);
  WriteText(console, "rows " + std::to_string(screen.Rows));
  MoveCursor(console, 1, 2);
  for (int i = 0; i < 8; ++i) WriteText(console, "1234567890");
  screen.CurrentAttr = 0x30;  // black on cyan
  DrawBox(console, 5, 3, 40, 8, 2, "Top", "Bottom");
  screen.CurrentAttr = 0x1E;  // yellow on blue
  DrawBox(console, 10, 5, 20, 4, 1, "", "");
  screen.CurrentAttr = 0x60;  // black on brown
  MoveCursor(console, 5, 12);
  WriteText(console, Padded(" black on brown", 40));
  screen.CurrentAttr = 0x0E;  // yellow on black
  MoveCursor(console, 50, 4);
  WriteText(console, "\xDB\xDB\xDB\xDF\xDF\xDF");
  screen.CurrentAttr = 0x07;
}

void DrawGlyphs(Console& console) {
  console.Screen.CurrentAttr = 0x07;
  ClearScreen(console);
  for (int byte = 0; byte < 256; ++byte) {
    MoveCursor(console, 1 + byte % 16, 2 + byte / 16);
    WriteCharacters(console, std::string(1, static_cast<char>(byte)), Charset::Cp437, 1);
  }
}

int KeyLoop(Console& console) {
  int count = 0;
  int esc_run = 0;
  for (;;) {
    MoveCursor(console, 10, 24);
    const KeyPair key = ReadKeyPair(console);
    ++count;
    esc_run = key == kEscKey ? esc_run + 1 : 0;
    MoveCursor(console, 1, 22);
    WriteText(console, Padded("key " + std::to_string(count) + ": " + std::to_string(key.KeyChar) + " " +
                                  std::to_string(key.KeyScan),
                              40));
    if (key.KeyChar == 'q') return kQuitCode;
    if (esc_run == 3) return kLostCode;
    if (key.KeyChar == 'i') {
      CursorShow(console);
      CursorInsert(console);
    } else if (key.KeyChar == 'o') {
      CursorShow(console);
      CursorOverwrite(console);
    } else if (key.KeyChar == 'h') {
      CursorHide(console);
    }
  }
}

// The browser's list window: a frame of 72 x 23 at (4, 2), 21 rows of 70.
constexpr int kListLeft = 5;
constexpr int kListTop = 3;
constexpr int kListWidth = 70;
constexpr int kVisibleRows = 21;
constexpr int kTaglines = 200;

std::string Tagline(int index) {
  static constexpr std::string_view kWords[] = {"The quick brown fox", "jumps over", "the lazy dog", "while the cat",
                                                "sleeps in the sun"};
  std::string text = "Tagline ";
  text += std::to_string(index + 1);
  text += ':';
  for (int i = 0; i < 4; ++i) {
    text += ' ';
    text += kWords[(index + i) % 5];
  }
  return text;
}

int ListLoop(Console& console) {
  Screen& screen = console.Screen;
  screen.CurrentAttr = 0x17;
  ClearScreen(console);
  screen.CurrentAttr = 0x1F;
  DrawBox(console, kListLeft - 1, kListTop - 1, kListWidth + 2, kVisibleRows + 2, 2,
          "CR-accept  ESC-abort  s-search  r-random", "TAGFILE.TXT");
  CursorHide(console);
  int top = 0;
  int mark = 0;
  for (;;) {
    for (int i = 0; i < kVisibleRows; ++i) {
      MoveCursor(console, kListLeft, kListTop + i);
      screen.CurrentAttr = top + i == mark ? 0x70 : 0x1E;
      WriteCharacters(console, Padded(Tagline(top + i), kListWidth), Charset::Cp437, kListWidth);
    }
    screen.CurrentAttr = 0x1F;
    const KeyPair key = ReadKeyPair(console);
    if (key.KeyChar == 'q') return kQuitCode;
    if (key == kEscKey) return kLostCode;
    switch (key.KeyScan) {
      case Scan::Down:
        ++mark;
        break;
      case Scan::Up:
        --mark;
        break;
      case Scan::PgDn:
        mark += kVisibleRows;
        top += kVisibleRows;
        break;
      case Scan::PgUp:
        mark -= kVisibleRows;
        top -= kVisibleRows;
        break;
      case Scan::Home:
        mark = 0;
        break;
      case Scan::End:
        mark = kTaglines - 1;
        break;
      default:
        break;
    }
    mark = std::clamp(mark, 0, kTaglines - 1);
    top = std::clamp(top, 0, kTaglines - kVisibleRows);
    top = std::clamp(top, mark - kVisibleRows + 1, mark);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "keys";
  // The rows of a window with one list row, as kelmo's own.
  constexpr int kFewestRows = 5;
  TerminalBackend terminal(UserLocaleIsUtf8(), kFewestRows);
  Console console(terminal);
  if (mode == "plain") {
    WriteLine(console, "plain \x01 \x84 \xC9\xCD\xBB line");
    return kQuitCode;
  }
  if (mode == "list") return ListLoop(console);
  if (mode == "glyphs") {
    DrawGlyphs(console);
  } else {
    DrawScene(console);
  }
  return KeyLoop(console);
}
