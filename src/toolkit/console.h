// The console operations the rest of kelmo draws and reads keys with. They act
// on the screen model only; the backend shows the model when a key is awaited.
//
// The full screen starts lazily, at the first operation that needs it (clear,
// move, key read). Before that, WriteLine is plain line output, so the usage
// banner reads like any command's output and a silent run never touches the
// terminal. WriteText and WriteCharacters before then collect their bytes, as
// they are, into the pending plain line, which WriteLine ends and hands to the
// backend; a pending part is handed over as a line of its own when the full
// screen starts, so nothing written is lost. A plain line keeps its first 255
// bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "base/charset.h"
#include "base/short_string.h"
#include "term/screen.h"

struct Console {
  explicit Console(ConsoleBackend& backend) : Backend(&backend) {}
  ::Screen Screen;
  ConsoleBackend* Backend;
  bool FullScreen = false;
  ShortString<255> PendingPlainLine;
  // Draws the screen again for the terminal's new size; whoever owns the
  // screen sets it for as long as it does (RelayoutScope). Empty: the cells
  // stay as they are.
  std::function<void()> Relayout;
  int Resizes = 0;  // changes of the terminal's size so far
};

// Sets the console's Relayout for the scope's lifetime, then puts back the one before.
class RelayoutScope {
 public:
  RelayoutScope(Console& console, std::function<void()> relayout);
  ~RelayoutScope();
  RelayoutScope(const RelayoutScope&) = delete;
  RelayoutScope& operator=(const RelayoutScope&) = delete;

 private:
  Console& console_;
  std::function<void()> outer_;
};

// A copy of what the screen shows, to be put back over whatever is drawn
// meanwhile.
struct SavedScreen {
  int Rows = 0;
  std::vector<Cell> Cells;
  std::uint8_t SurroundAttr = 7;
  StandOutSpan StandOut;
  int Resizes = 0;
};
SavedScreen SaveScreen(const Console& console);
// Puts the cells back (not the cursor, its shape or CurrentAttr). False, with
// nothing changed, when the terminal has changed size since the copy: the
// copy no longer fits, and the caller lays the screen out anew.
bool RestoreScreen(Console& console, const SavedScreen& saved);

// Starts the full screen if it has not started yet; the model gets the rows
// the backend has (25..255).
void EnsureFullScreen(Console& console);

// The rows of the terminal now, which a layout must not exceed; starts the
// full screen if it has not started yet.
int TerminalRows(Console& console);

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
// Text from a file or the keyboard, in its character set, at the cursor:
// every character placed as it looks, none acted on, as many whole
// characters as fit into `max_cells` cells (a character two cells wide takes
// two). C0 and C1 controls, bidirectional controls and characters of no
// width from a UTF-8 text show as U+FFFD; CP437 bytes show their glyphs.
// Returns the cells written.
int WriteCharacters(Console& console, std::string_view text, Charset set, int max_cells);
// Like WriteCharacters, but only within the cursor's row: nothing wraps or
// scrolls, even from the bottom-right cell, and a character that would pass
// column 80 is not written. The cursor ends after the last cell written, or
// on column 80. For a field that must not touch anything beside it.
int WriteCharactersInRow(Console& console, std::string_view text, Charset set, int max_cells);
// The cells WriteCharacters would take for the whole text.
int TextCells(const Console& console, std::string_view text, Charset set);
// The cells of the one character at byte `pos`.
int CharacterCellsAt(const Console& console, std::string_view text, std::size_t pos, Charset set);
// n blanks (nothing when n < 1).
void WriteBlanks(Console& console, int n);
// WriteText, then column 1 of the next row.
void WriteLine(Console& console, std::string_view text);
// Shows the screen and waits for a key. A change of the terminal's size in
// the meantime gives the model the terminal's rows (25..255, the cells kept)
// and calls Relayout; the wait goes on.
KeyPair ReadKeyPair(Console& console);
// Waits for one key and discards it.
void WaitKey(Console& console);
