#include "toolkit/line_editor.h"

#include "toolkit/cursor_shape.h"
#include "toolkit/strings.h"

namespace {

struct EditorState {
  ::Console& Console;
  InputText& Text;
  int Width;
  int MaxLen;
  int CursorPos = 1;     // 1-based position in Text; length + 1 is after the last character
  int FirstVisible = 1;  // index of the character in the field's first column
  int FieldColumn;
  int FieldRow;
  bool InsertMode = true;
  bool Finished = false;
  bool Cancelled = false;

  int Length() const { return static_cast<int>(Text.size()); }
  int LastFieldIndex() const { return FirstVisible + Width - 1; }
};

// Writes only the field's cells. Typed text may hold any byte: shown as
// glyphs, a Tab or a bell stays in its own cell instead of moving the cursor
// out of the field; and the field's last cell may be the screen's
// bottom-right one, whose write must not scroll the screen.
void RedrawField(EditorState& s) {
  MoveCursor(s.Console, s.FieldColumn, s.FieldRow);
  const int last = MinNumber(s.Length(), s.LastFieldIndex());
  if (s.FirstVisible <= last) {
    WriteGlyphsInRow(s.Console, s.Text.View().substr(static_cast<std::size_t>(s.FirstVisible - 1),
                                                     static_cast<std::size_t>(last - s.FirstVisible + 1)));
  }
  // The text ends inside the field: clears the cell a deletion has freed.
  if (s.LastFieldIndex() > s.Length()) WriteGlyphsInRow(s.Console, " ");
  if (s.InsertMode) {
    CursorInsert(s.Console);
  } else {
    CursorOverwrite(s.Console);
  }
  MoveCursor(s.Console, s.FieldColumn + s.CursorPos - s.FirstVisible, s.FieldRow);
}

void DeleteAt(EditorState& s, int pos) { s.Text.Erase(static_cast<std::size_t>(pos - 1)); }

void ActOnScanCode(EditorState& s, std::uint8_t scan, bool f10_ends) {
  switch (scan) {
    case Scan::Home:
      s.CursorPos = 1;
      break;
    case Scan::End:
      s.CursorPos = s.Length() + 1;
      break;
    case Scan::Left:
      s.CursorPos -= 1;
      break;
    case Scan::Right:
      s.CursorPos += 1;
      break;
    case Scan::Del:
      if (s.Length() >= s.CursorPos) DeleteAt(s, s.CursorPos);
      break;
    case Scan::Ins:
      s.InsertMode = !s.InsertMode;
      break;
    case Scan::F10:
      if (f10_ends) s.Finished = true;
      break;
    default:
      break;
  }
}

// Inserts while the text is shorter than MaxLen, else overwrites the character
// under the cursor (so a full text is overwritten even in insert mode), else
// appends.
void Type(EditorState& s, char c) {
  if (s.InsertMode && s.Length() < s.MaxLen) {
    s.Text.Insert(static_cast<std::size_t>(s.CursorPos - 1), c);
  } else if (s.Length() >= s.CursorPos) {
    s.Text[static_cast<std::size_t>(s.CursorPos - 1)] = c;
  } else {
    s.Text.Append(c);
  }
  s.CursorPos += 1;
}

void ActOnCharacter(EditorState& s, std::uint8_t ch) {
  switch (ch) {
    case 8:
      if (s.CursorPos > 1) {
        s.CursorPos -= 1;
        DeleteAt(s, s.CursorPos);
      }
      break;
    case 13:
      s.Finished = true;
      break;
    case 27:
      s.Cancelled = true;
      break;
    // A typed text may become a tagline line in a file, where a byte 26
    // would end the text and an LF would end the line when it is read back.
    case 10:
    case 26:
      break;
    default:
      Type(s, static_cast<char>(ch));
  }
}

// Keeps FirstVisible <= CursorPos <= FirstVisible + Width - 1, and the cursor
// no further than MaxLen, which is what keeps typing from passing MaxLen.
void ScrollAndClamp(EditorState& s) {
  if (s.CursorPos < s.FirstVisible) s.FirstVisible = s.CursorPos;
  if (s.LastFieldIndex() < s.CursorPos) s.FirstVisible = s.CursorPos - s.Width + 1;
  const int upper = MinNumber(s.Length() + 1, s.MaxLen);
  s.FirstVisible = ClampNumber(s.FirstVisible, 1, upper);
  s.CursorPos = ClampNumber(s.CursorPos, 1, upper);
}

}  // namespace

std::uint8_t EditLine(Console& console, InputText& text, int width, int max_len, bool f10_ends) {
  // Widths and lengths the callers never pass are brought into range, so the
  // field stays on its row and the text within its capacity.
  const int field_column = CursorColumn(console);
  EditorState s{.Console = console,
                .Text = text,
                .Width = ClampNumber(width, 1, Screen::kColumns - field_column + 1),
                .MaxLen = ClampNumber(max_len, 1, kInputCharacters),
                .FieldColumn = field_column,
                .FieldRow = CursorRow(console)};
  RedrawField(s);
  // A relayout of what is around the field (a resize) leaves the cursor
  // where the field now starts; the text and its editing go on there.
  RelayoutScope relayout(console, [&s, outer = console.Relayout] {
    if (!outer) return;
    outer();
    s.FieldColumn = CursorColumn(s.Console);
    s.FieldRow = CursorRow(s.Console);
    RedrawField(s);
  });
  CursorShow(console);
  KeyPair key;
  while (!s.Cancelled && !s.Finished) {
    key = ReadKeyPair(console);
    if (key.KeyChar == 0) {
      ActOnScanCode(s, key.KeyScan, f10_ends);
    } else {
      ActOnCharacter(s, key.KeyChar);
    }
    ScrollAndClamp(s);
    RedrawField(s);
  }
  CursorHide(console);
  return key.KeyChar;
}
