#include "toolkit/console.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr int kMaxRows = 255;

Cell BlankCell(const Screen& screen) { return Cell{' ', screen.CurrentAttr}; }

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

void PlaceGlyph(Screen& screen, char byte) {
  screen.At(screen.CursorCol, screen.CursorRow) = Cell{static_cast<std::uint8_t>(byte), screen.CurrentAttr};
  if (screen.CursorCol < Screen::kColumns) {
    ++screen.CursorCol;
  } else {
    screen.CursorCol = 1;
    NextRow(screen);
  }
}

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

void EnsureRows(Console& console, int rows) {
  EnsureFullScreen(console);
  Screen& screen = console.Screen;
  rows = std::min(rows, kMaxRows);
  if (rows <= screen.Rows) return;
  screen.Cells.resize(static_cast<std::size_t>(Screen::kColumns) * rows, BlankCell(screen));
  screen.Rows = rows;
}

void ClearScreen(Console& console) {
  EnsureFullScreen(console);
  Screen& screen = console.Screen;
  std::fill(screen.Cells.begin(), screen.Cells.end(), BlankCell(screen));
  screen.CursorCol = 1;
  screen.CursorRow = 1;
}

void MoveCursor(Console& console, int column, int row) {
  EnsureFullScreen(console);
  Screen& screen = console.Screen;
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

void WriteGlyphs(Console& console, std::string_view text) {
  if (!console.FullScreen) {
    console.PendingPlainLine.Append(text);
    return;
  }
  for (char byte : text) PlaceGlyph(console.Screen, byte);
}

void WriteGlyphsInRow(Console& console, std::string_view text) {
  if (!console.FullScreen) {
    console.PendingPlainLine.Append(text);
    return;
  }
  Screen& screen = console.Screen;
  for (char byte : text) {
    if (screen.CursorCol == Screen::kColumns) {
      screen.At(screen.CursorCol, screen.CursorRow) = Cell{static_cast<std::uint8_t>(byte), screen.CurrentAttr};
      return;  // the row's last cell: whatever follows would be outside it
    }
    PlaceGlyph(screen, byte);
  }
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
  console.Screen.CursorCol = 1;
  NextRow(console.Screen);
}

KeyPair ReadKeyPair(Console& console) {
  EnsureFullScreen(console);
  return console.Backend->WaitForKey(console.Screen);
}

void WaitKey(Console& console) { ReadKeyPair(console); }
