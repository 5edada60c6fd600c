// The console operations the rest of kelmo draws and reads keys with. They act
// on the screen model only; the backend shows the model when a key is awaited.
//
// The full screen starts lazily, at the first operation that needs it (clear,
// move, key read). Before that, WriteLine is plain line output, so the usage
// banner reads like any command's output and a silent run never touches the
// terminal. WriteText and WriteGlyphs before then collect their bytes, as
// they are, into the pending plain line, which WriteLine ends and hands to the
// backend; a pending part is handed over as a line of its own when the full
// screen starts, so nothing written is lost. A plain line keeps its first 255
// bytes.
#pragma once

#include <string_view>

#include "base/charset.h"
#include "base/short_string.h"
#include "platform/screen.h"

struct Console {
  explicit Console(ConsoleBackend& backend) : Backend(&backend) {}
  ::Screen Screen;
  ConsoleBackend* Backend;
  bool FullScreen = false;
  ShortString<255> PendingPlainLine;
};

// Starts the full screen if it has not started yet; the model gets the rows
// the backend has (25..255).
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
// Each byte at the cursor in CurrentAttr. The cursor always stands on the
// screen: after column 80 it goes straight on to column 1 of the next row, and
// below the last row the screen scrolls up one row (so a byte written into the
// bottom-right cell scrolls at once, as on the PC screen). Bytes 7, 8, 10 and 13 act as bell, backspace, line feed
// and carriage return; every other byte shows its glyph.
void WriteText(Console& console, std::string_view text);
// Like WriteText, but every byte, controls included, is placed as its glyph:
// for text from files and the keyboard, which must never move the cursor.
void WriteGlyphs(Console& console, std::string_view text);
// Like WriteGlyphs, but only within the cursor's row: the bytes that would
// pass column 80 are not written, and nothing wraps or scrolls, even from the
// bottom-right cell. The cursor ends after the last byte, or on column 80.
// For a field that must not touch anything beside it.
void WriteGlyphsInRow(Console& console, std::string_view text);
// Text from a file or the keyboard, in its character set, at the cursor:
// every character placed as it looks, none acted on, as many whole
// characters as fit into `max_cells` cells (a character two cells wide takes
// two). C0 and C1 controls, bidirectional controls and characters of no
// width from a UTF-8 text show as U+FFFD; CP437 bytes show their glyphs.
// Returns the cells written.
int WriteCharacters(Console& console, std::string_view text, Charset set, int max_cells);
// The cells WriteCharacters would take for the whole text.
int TextCells(const Console& console, std::string_view text, Charset set);
// The cells of the one character at byte `pos`.
int CharacterCellsAt(const Console& console, std::string_view text, std::size_t pos, Charset set);
// n blanks (nothing when n < 1).
void WriteBlanks(Console& console, int n);
// WriteText, then column 1 of the next row.
void WriteLine(Console& console, std::string_view text);
// Shows the screen and waits for a key.
KeyPair ReadKeyPair(Console& console);
// Waits for one key and discards it.
void WaitKey(Console& console);
