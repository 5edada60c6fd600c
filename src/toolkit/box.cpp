#include "toolkit/box.h"

#include <algorithm>

#include "text/charset_text.h"

namespace {

struct BoxChars {
  char Vertical, Horizontal, TopLeft, BottomLeft, BottomRight, TopRight;
};

constexpr BoxChars kSingleLine = {'\xB3', '\xC4', '\xDA', '\xC0', '\xD9', '\xBF'};
constexpr BoxChars kDoubleLine = {'\xBA', '\xCD', '\xC9', '\xC8', '\xBC', '\xBB'};

void WritePiece(Console& console, char piece) { WriteText(console, std::string_view(&piece, 1)); }

void WriteRun(Console& console, char piece, int count) {
  for (int i = 0; i < count; ++i) WritePiece(console, piece);
}

// The text framed by one blank on each side, starting (width - L - 2) div 2
// columns right of x; C++ division truncates toward zero, so a text longer
// than the border starts left of x and runs past the right corner.
//
// From an 80-character text on in the list frame the start falls left of
// column 1. A move there would be ignored and the piece would land wherever
// the cursor stood (over the top border, or on a list row), so the cells left
// of column 1 are dropped instead and the rest stays in its own border row.
//
// The text may come from a file name: written character for character, a
// control in it cannot move the cursor. Its length is in cells. A file name
// may be longer than the screen is wide; its cells right of column 80 are
// dropped too, and so is the closing blank when the text reaches column 80,
// so nothing runs on over the rows below (or scrolls the screen from its
// last row).
void WriteBorderText(Console& console, int x, int y, int width, std::string_view text, Charset set) {
  const int length = TextCells(console, text, set);
  const int start = x + (width - length - 2) / 2;
  const int dropped = start < 1 ? 1 - start : 0;
  MoveCursor(console, start + dropped, y);
  if (dropped < 1) WriteText(console, " ");
  // The characters left of column 1 go; half of a two-cell one there is a blank.
  std::size_t from = 0;
  int skipped = 0;
  while (from < text.size() && skipped < dropped - 1) {
    skipped += CharacterCellsAt(console, text, from, set);
    from += CharacterAt(text, from, set).Length;
  }
  if (skipped > dropped - 1 && dropped > 1) WriteText(console, " ");
  const int room = std::max(Screen::kColumns - CursorColumn(console) + 1, 0);
  const int written = WriteCharactersInRow(console, text.substr(from), set, room);
  if (dropped < length + 2 && written < room) WriteCharactersInRow(console, " ", Charset::Cp437, 1);
}

}  // namespace

void DrawBox(Console& console, int x, int y, int width, int height, int style, std::string_view top_text,
             std::string_view bottom_text, Charset text_set) {
  const BoxChars& chars = style == 2 ? kDoubleLine : kSingleLine;
  const int saved_column = CursorColumn(console);
  const int saved_row = CursorRow(console);
  const int right = x + width - 1;
  const int bottom = y + height - 1;

  MoveCursor(console, x, y);
  WritePiece(console, chars.TopLeft);
  WriteRun(console, chars.Horizontal, width - 2);
  WritePiece(console, chars.TopRight);
  for (int i = 1; i <= height - 2; ++i) {
    MoveCursor(console, right, y + i);
    WritePiece(console, chars.Vertical);
  }
  MoveCursor(console, right, bottom);
  WritePiece(console, chars.BottomRight);
  MoveCursor(console, x, bottom);
  WritePiece(console, chars.BottomLeft);
  WriteRun(console, chars.Horizontal, width - 2);
  for (int i = 1; i <= height - 2; ++i) {
    MoveCursor(console, x, y + i);
    WritePiece(console, chars.Vertical);
  }
  if (!top_text.empty()) WriteBorderText(console, x, y, width, top_text, text_set);
  if (!bottom_text.empty()) WriteBorderText(console, x, bottom, width, bottom_text, text_set);
  MoveCursor(console, saved_column, saved_row);
}
