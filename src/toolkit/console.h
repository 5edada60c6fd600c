// The console operations the rest of kelmo draws and reads keys with. They act
// on the screen model only; the backend shows the model when a key is awaited.
//
// The full screen starts lazily, at the first operation that needs it (clear,
// move, key read). Before that, WriteLine is plain line output, so the usage
// banner reads like any command's output and a silent run never touches the
// terminal.
#pragma once

#include <string_view>

#include "platform/screen.h"

struct Console {
  explicit Console(ConsoleBackend& backend) : backend(&backend) {}
  Screen screen;
  ConsoleBackend* backend;
  bool full_screen = false;
};

// Starts the full screen if it has not started yet.
void EnsureFullScreen(Console& console);

// Grows the model to at least `rows` rows (never beyond 255), so that a
// layout taller than the terminal stays on the model; rows the terminal
// cannot show are not shown.
void EnsureRows(Console& console, int rows);

// Every cell blank in CurrentAttr; cursor to (1, 1).
void ClearScreen(Console& console);
// A position off the screen is ignored.
void MoveCursor(Console& console, int column, int row);
int CursorColumn(const Console& console);
int CursorRow(const Console& console);
// Each byte at the cursor in CurrentAttr; wraps past column 80 and scrolls
// below the last row. Bytes 7, 8, 10 and 13 act as bell, backspace, line feed
// and carriage return; every other byte shows its glyph.
void WriteText(Console& console, std::string_view text);
// Like WriteText, but every byte, controls included, is placed as its glyph:
// for text from files and the keyboard, which must never move the cursor.
void WriteGlyphs(Console& console, std::string_view text);
// n blanks (nothing when n < 1).
void WriteBlanks(Console& console, int n);
// WriteText, then column 1 of the next row.
void WriteLine(Console& console, std::string_view text);
// Shows the screen and waits for a key.
KeyPair ReadKeyPair(Console& console);
// Waits for one key and discards it.
void WaitKey(Console& console);
