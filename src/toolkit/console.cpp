/*
 * Keeps the screen as a grid of cells in memory and turns texts into cells at a cursor counted
 * from 1. Until the full screen starts, written text gathers in a pending plain line; cursor
 * moves, clearing and key reads start it, and the pending text goes out first. From then on writes
 * only change the grid, which is handed to the back end when ReadKeyPair waits for a key. The same
 * wait handles terminal resizes: it refits the grid and runs the current relayout callback before
 * waiting again.
 */
#include "toolkit/console.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "text/character_cells.h"
#include "text/charset_text.h"
#include "text/cp437.h"

namespace {

constexpr int kMaxRows = 255;

Cell BlankCell(const Screen& screen) { return Cell{' ', screen.CurrentAttr}; }

// Drops the top row and leaves the cursor alone. The cells move toward lower positions, so the
// forward std::move may overlap its own source.
void ScrollUp(Screen& screen) {
  const auto row_cells = static_cast<std::ptrdiff_t>(Screen::kColumns);
  std::move(screen.Cells.begin() + row_cells, screen.Cells.end(), screen.Cells.begin());
  std::fill(screen.Cells.end() - row_cells, screen.Cells.end(), BlankCell(screen));
}

void NextRow(Screen& screen) {
  if (screen.CursorRow < screen.Rows) {
    ++screen.CursorRow;
  } else {
    ScrollUp(screen);
  }
}

// The step wraps as soon as the last column is filled, so a glyph in the last cell of the last row
// scrolls the screen.
void Advance(Screen& screen) {
  if (screen.CursorCol < Screen::kColumns) {
    ++screen.CursorCol;
  } else {
    screen.CursorCol = 1;
    NextRow(screen);
  }
}

// A cell about to be written may hold half of a two-cell character; the
// other half becomes a blank, so no half character is left on the screen.
void BreakWideCharacterAt(Screen& screen, int col, int row) {
  Cell& cell = screen.At(col, row);
  if (cell.Char == Cell::kWideRight && col > 1) screen.At(col - 1, row).Char = U' ';
  if (col < Screen::kColumns && screen.At(col + 1, row).Char == Cell::kWideRight) screen.At(col + 1, row).Char = U' ';
}

// The character's cells at the cursor, which stays; a two-cell one must fit
// the row.
void PutCells(Screen& screen, char32_t glyph, int cells) {
  BreakWideCharacterAt(screen, screen.CursorCol, screen.CursorRow);
  screen.At(screen.CursorCol, screen.CursorRow) = Cell{glyph, screen.CurrentAttr};
  if (cells == 2) {
    // The first call has already blanked a right half in this column, so this one cannot take it
    // for half of the new glyph and blank that. It is still needed for a wide character that
    // starts here.
    BreakWideCharacterAt(screen, screen.CursorCol + 1, screen.CursorRow);
    screen.At(screen.CursorCol + 1, screen.CursorRow) = Cell{Cell::kWideRight, screen.CurrentAttr};
  }
}

void PlaceCharacter(Screen& screen, char32_t glyph, int cells) {
  // A two-cell character does not fit into the last column: that cell stays
  // blank and the character starts the next row.
  if (cells == 2 && screen.CursorCol == Screen::kColumns) PlaceCharacter(screen, U' ', 1);
  PutCells(screen, glyph, cells);
  if (cells == 2) Advance(screen);
  Advance(screen);
}

void PlaceGlyph(Screen& screen, char byte) { PlaceCharacter(screen, Cp437Glyph(static_cast<std::uint8_t>(byte)), 1); }

// The look and cells of one character of a text from a file or the keyboard.
struct ShownCharacter {
  char32_t Glyph;
  int Cells;
  std::size_t Length;
};

// Measuring and writing both take their widths from here, so they agree. A CP437 byte is one cell;
// a character of no cells is shown as U+FFFD in one.
ShownCharacter ShownAt(const Console& console, std::string_view text, std::size_t pos, Charset set) {
  const TextCharacter character = CharacterAt(text, pos, set);
  if (set == Charset::Cp437) return {character.CodePoint, 1, 1};
  int cells = CharacterCells(character.CodePoint);
  if (cells == 0) return {kReplacementCharacter, 1, character.Length};
  if (cells == 2 && !console.Backend->ShowsWideCharacters()) cells = 1;
  return {character.CodePoint, cells, character.Length};
}

// Line feed keeps the column and carriage return keeps the row; backspace moves left without
// erasing and stops at column 1.
void PlaceWithControls(Screen& screen, char byte) {
  switch (byte) {
    case 7:  // the bell: nothing to show
      break;
    case 8:
      if (screen.CursorCol > 1) --screen.CursorCol;
      break;
    case 10:
      NextRow(screen);
      break;
    case 13:
      screen.CursorCol = 1;
      break;
    default:
      PlaceGlyph(screen, byte);
  }
}

// Taller or shorter, the rows that stay keep their cells; the cursor stays on the screen.
void FitRows(Screen& screen, int terminal_rows) {
  const int rows = std::clamp(terminal_rows, 25, kMaxRows);
  // Rows lie one after another at a fixed width, so this adds or drops cells only at the bottom.
  screen.Cells.resize(static_cast<std::size_t>(Screen::kColumns) * rows, BlankCell(screen));
  screen.Rows = rows;
  screen.CursorRow = std::min(screen.CursorRow, rows);
  if (screen.StandOut.Row > rows) screen.StandOut = StandOutSpan{};
}

}  // namespace

void EnsureFullScreen(Console& console) {
  if (console.FullScreen) return;
  if (!console.PendingPlainLine.empty()) {
    console.Backend->WritePlainLine(console.PendingPlainLine.View());
    console.PendingPlainLine.Clear();
  }
  const int rows = std::clamp(console.Backend->StartFullScreen(), 25, kMaxRows);
  console.FullScreen = true;
  console.Screen.Resize(rows);
}

int TerminalRows(Console& console) {
  // Before the full screen has started the terminal's size is not known yet.
  EnsureFullScreen(console);
  return console.Backend->TerminalRows();
}

// Swaps in the new callback and keeps the old one for the destructor to put back, so nested scopes
// must end in reverse order.
RelayoutScope::RelayoutScope(Console& console, std::function<void()> relayout)
    : console_(console), outer_(std::exchange(console.Relayout, std::move(relayout))) {}

RelayoutScope::~RelayoutScope() { console_.Relayout = std::move(outer_); }

SavedScreen SaveScreen(const Console& console) {
  const Screen& screen = console.Screen;
  return SavedScreen{screen.Rows, screen.Cells, screen.SurroundAttr, screen.StandOut, console.Resizes};
}

bool RestoreScreen(Console& console, const SavedScreen& saved) {
  Screen& screen = console.Screen;
  // The counter catches what the row count misses: going from 25 rows to 30 and back leaves Rows
  // equal but Resizes two higher. On false nothing has been restored.
  if (saved.Resizes != console.Resizes || saved.Rows != screen.Rows) return false;
  screen.Cells = saved.Cells;
  screen.SurroundAttr = saved.SurroundAttr;
  screen.StandOut = saved.StandOut;
  return true;
}

void ClearScreen(Console& console) {
  EnsureFullScreen(console);
  Screen& screen = console.Screen;
  std::fill(screen.Cells.begin(), screen.Cells.end(), BlankCell(screen));
  screen.SurroundAttr = screen.CurrentAttr;
  screen.StandOut = StandOutSpan{};
  screen.CursorCol = 1;
  screen.CursorRow = 1;
}

void MoveCursor(Console& console, int column, int row) {
  EnsureFullScreen(console);
  Screen& screen = console.Screen;
  // A move off the screen is ignored, not clamped: the cursor stays where it was.
  if (column < 1 || column > Screen::kColumns || row < 1 || row > screen.Rows) return;
  screen.CursorCol = column;
  screen.CursorRow = row;
}

int CursorColumn(const Console& console) { return console.Screen.CursorCol; }

int CursorRow(const Console& console) { return console.Screen.CursorRow; }

void WriteText(Console& console, std::string_view text) {
  if (!console.FullScreen) {
    console.PendingPlainLine.Append(text);
    return;
  }
  for (char byte : text) PlaceWithControls(console.Screen, byte);
}

// Stops before a character that would pass max_cells, so a two-cell one is not split when one cell
// is left. Before the full screen starts, the whole text is queued whatever the limit, and the
// result is 0.
int WriteCharacters(Console& console, std::string_view text, Charset set, int max_cells) {
  if (!console.FullScreen) {
    console.PendingPlainLine.Append(text);
    return 0;
  }
  int used = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const ShownCharacter shown = ShownAt(console, text, pos, set);
    if (used + shown.Cells > max_cells) break;
    PlaceCharacter(console.Screen, shown.Glyph, shown.Cells);
    used += shown.Cells;
    pos += shown.Length;
  }
  return used;
}

int WriteCharactersInRow(Console& console, std::string_view text, Charset set, int max_cells) {
  if (!console.FullScreen) {
    console.PendingPlainLine.Append(text);
    return 0;
  }
  Screen& screen = console.Screen;
  int used = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const ShownCharacter shown = ShownAt(console, text, pos, set);
    // A two-cell character at column 79 of 80 ends in the last column and fits; at column 80 it
    // would end at 81 and stops the text.
    const int last_column = screen.CursorCol + shown.Cells - 1;
    if (used + shown.Cells > max_cells || last_column > Screen::kColumns) break;
    used += shown.Cells;
    pos += shown.Length;
    if (last_column < Screen::kColumns) {
      PlaceCharacter(screen, shown.Glyph, shown.Cells);
      continue;
    }
    // The row's last cell: placed without the step that would wrap or scroll.
    PutCells(screen, shown.Glyph, shown.Cells);
    // The cursor rests on the filled cell, so a further write would replace it.
    screen.CursorCol = Screen::kColumns;
    break;
  }
  return used;
}

int TextCells(const Console& console, std::string_view text, Charset set) {
  int cells = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const ShownCharacter shown = ShownAt(console, text, pos, set);
    cells += shown.Cells;
    pos += shown.Length;
  }
  return cells;
}

int CharacterCellsAt(const Console& console, std::string_view text, std::size_t pos, Charset set) {
  return ShownAt(console, text, pos, set).Cells;
}

void WriteBlanks(Console& console, int n) {
  for (int i = 0; i < n; ++i) WriteText(console, " ");
}

void WriteLine(Console& console, std::string_view text) {
  if (!console.FullScreen) {
    console.PendingPlainLine.Append(text);
    console.Backend->WritePlainLine(console.PendingPlainLine.View());
    console.PendingPlainLine.Clear();
    return;
  }
  WriteText(console, text);
  // Text that exactly fills the row has already wrapped, so the step below then leaves an empty
  // row.
  console.Screen.CursorCol = 1;
  NextRow(console.Screen);
}

KeyPair ReadKeyPair(Console& console) {
  EnsureFullScreen(console);
  for (;;) {
    const KeyPair key = console.Backend->WaitForKey(console.Screen);
    if (key != kResizeKey) return key;
    // Counted and refitted before the callback runs, so a relayout sees the new size and
    // RestoreScreen refuses screens saved earlier.
    ++console.Resizes;
    FitRows(console.Screen, console.Backend->TerminalRows());
    // A copy of the relayout: it may set the console's own while it runs.
    if (const std::function<void()> relayout = console.Relayout) relayout();
  }
}

void WaitKey(Console& console) { ReadKeyPair(console); }
