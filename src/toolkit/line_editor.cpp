#include "toolkit/line_editor.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "text/charset_text.h"
#include "text/look_alikes.h"
#include "text/strings.h"
#include "toolkit/cursor_shape.h"

namespace {

// Positions count characters, the field counts cells: a character of a
// UTF-8 text is one to four bytes and one or two cells.
struct EditorState {
  ::Console& Console;
  InputText& Text;
  Charset Set;
  int Width;
  int MaxLen;
  int CursorPos = 1;     // 1-based character of Text under the cursor; length + 1 is after the last one
  int FirstVisible = 1;  // the character shown in the field's first column
  int FieldColumn;
  int FieldRow;
  bool InsertMode = true;
  bool Finished = false;
  bool Cancelled = false;
  int TextCellsShown = 0;  // cells the last redraw filled with text
  bool LeftOut = false;    // a typed character that Set lacks, with no look-alike, was not typed

  // Where each character starts, and the text's end after the last one.
  std::vector<std::size_t> Starts() const {
    std::vector<std::size_t> starts;
    const std::string_view text = Text.View();
    for (std::size_t pos = 0; pos < text.size(); pos += CharacterAt(text, pos, Set).Length) starts.push_back(pos);
    starts.push_back(text.size());
    return starts;
  }
  int Length() const { return static_cast<int>(CharacterCount(Text.View(), Set)); }
  // The cells of positions from..to (1-based, inclusive; none when to <
  // from); a position after the text counts one, as the cursor there takes.
  int Cells(int from, int to) const {
    const std::vector<std::size_t> starts = Starts();
    const int length = static_cast<int>(starts.size()) - 1;
    int cells = 0;
    for (int i = std::max(from, 1); i <= to; ++i)
      cells += i > length ? 1 : CharacterCellsAt(Console, Text.View(), starts[static_cast<std::size_t>(i - 1)], Set);
    return cells;
  }
  // The cursor's own cells: those of its character, one after the text.
  int CursorCells() const { return CursorPos > Length() ? 1 : Cells(CursorPos, CursorPos); }
};

// Writes only the field's cells. Typed text may hold any character: a Tab or
// a bell shows in its own cell instead of moving the cursor out of the
// field; and the field's last cell may be the screen's bottom-right one,
// whose write must not scroll the screen. After the text, the cells that the
// text showed before and no longer covers become blank, and one blank clears
// the cell a deletion has freed.
void RedrawField(EditorState& s) {
  MoveCursor(s.Console, s.FieldColumn, s.FieldRow);
  const std::vector<std::size_t> starts = s.Starts();
  const std::size_t from = starts[static_cast<std::size_t>(std::min(s.FirstVisible, s.Length() + 1) - 1)];
  const std::string_view shown = s.Text.View().substr(from);
  const int used = WriteCharactersInRow(s.Console, shown, s.Set, s.Width);
  const bool ends_inside = used >= TextCells(s.Console, shown, s.Set) && used < s.Width;
  const int blank_to = ends_inside ? std::max(s.TextCellsShown, used + 1) : s.Width;
  if (blank_to > used) {
    const std::string blanks(static_cast<std::size_t>(std::min(blank_to, s.Width) - used), ' ');
    WriteCharactersInRow(s.Console, blanks, Charset::Cp437, s.Width - used);
  }
  s.TextCellsShown = used;
  if (s.InsertMode) {
    CursorInsert(s.Console);
  } else {
    CursorOverwrite(s.Console);
  }
  MoveCursor(s.Console, s.FieldColumn + s.Cells(s.FirstVisible, s.CursorPos - 1), s.FieldRow);
}

// Replaces the bytes of characters pos..pos+count-1 (1-based) by `bytes`;
// false, with nothing changed, when the result would not fit the text.
bool Splice(EditorState& s, int pos, int count, std::string_view bytes) {
  const std::vector<std::size_t> starts = s.Starts();
  const std::size_t begin = starts[static_cast<std::size_t>(pos - 1)];
  const std::size_t end = starts[static_cast<std::size_t>(pos - 1 + count)];
  std::string text(s.Text.View());
  text.replace(begin, end - begin, bytes);
  if (text.size() > InputText::Capacity()) return false;
  s.Text.Assign(text);
  return true;
}

void DeleteAt(EditorState& s, int pos) { Splice(s, pos, 1, ""); }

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

void ScrollAndClamp(EditorState& s);

// The bytes a typed character becomes in the text's set: a control
// character its own byte in either set. None for one the set cannot hold, and
// none for a byte no key types as text: a line end or an end of text (Ctrl-J,
// Ctrl-Z, or a pasted ◙ ♪ → in CP437), which would break the tagline when it
// is read back from a file, or Backspace or ESC (a pasted ◘ ←).
std::optional<Utf8Encoded> TypedBytes(char32_t ch, Charset set) {
  std::optional<Utf8Encoded> bytes;
  if (ch < 0x20) {
    bytes.emplace();
    bytes->Bytes[0] = static_cast<char>(ch);
    bytes->Length = 1;
  } else {
    bytes = EncodeCharacter(ch, set);
  }
  if (bytes && bytes->Length == 1) {
    switch (bytes->Bytes[0]) {
      case 8:
      case '\n':
      case '\r':
      case 26:
      case 27:
        return std::nullopt;
      default:
        break;
    }
  }
  return bytes;
}

// Inserts while the text is shorter than MaxLen, else overwrites the character
// under the cursor (so a full text is overwritten even in insert mode), else
// appends.
void TypeBytes(EditorState& s, const Utf8Encoded& bytes) {
  const int length = s.Length();
  bool typed;
  if (s.InsertMode && length < s.MaxLen) {
    typed = Splice(s, s.CursorPos, 0, bytes.View());
  } else if (length >= s.CursorPos) {
    typed = Splice(s, s.CursorPos, 1, bytes.View());
  } else {
    typed = Splice(s, length + 1, 0, bytes.View());
  }
  if (typed) s.CursorPos += 1;
}

// A character the text's set cannot hold becomes its plain look-alike (a
// dash "-", a curly quote '"', an ellipsis "..."), typed a character at a
// time; one without a look-alike is not typed at all.
void Type(EditorState& s, char32_t ch) {
  if (const std::optional<Utf8Encoded> bytes = TypedBytes(ch, s.Set)) {
    TypeBytes(s, *bytes);
    return;
  }
  // The set holds it, but it is a byte no key types (a line end, ESC).
  if (ch < 0x20 || EncodeCharacter(ch, s.Set)) return;
  const std::string_view plain = PlainLookAlike(ch);
  if (plain.empty()) {
    s.LeftOut = true;
    return;
  }
  for (const char c : plain) {
    TypeBytes(s, *TypedBytes(static_cast<unsigned char>(c), s.Set));
    ScrollAndClamp(s);  // which keeps each character of the look-alike within MaxLen
  }
}

void ActOnCharacter(EditorState& s, char32_t ch) {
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
    case 3:  // Ctrl-C cancels as ESC does, as everywhere else; it is never typed
      s.Cancelled = true;
      break;
    default:
      Type(s, ch);
  }
}

// Keeps the cursor's cell inside the field (from FirstVisible, the cells up
// to and with the cursor's character fit Width), and the cursor no further
// than MaxLen, which is what keeps typing from passing MaxLen.
void ScrollAndClamp(EditorState& s) {
  if (s.CursorPos < s.FirstVisible) s.FirstVisible = s.CursorPos;
  const int cursor_cells = s.CursorCells();
  while (s.FirstVisible < s.CursorPos && s.Cells(s.FirstVisible, s.CursorPos - 1) + cursor_cells > s.Width)
    ++s.FirstVisible;
  const int upper = MinNumber(s.Length() + 1, s.MaxLen);
  s.FirstVisible = ClampNumber(s.FirstVisible, 1, upper);
  s.CursorPos = ClampNumber(s.CursorPos, 1, upper);
}

}  // namespace

std::uint8_t EditLine(Console& console, InputText& text, Charset set, int width, int max_len, bool f10_ends,
                      bool* left_out) {
  // Widths and lengths the callers never pass are brought into range, so the
  // field stays on its row and the text within its capacity.
  const int field_column = CursorColumn(console);
  EditorState s{.Console = console,
                .Text = text,
                .Set = set,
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
    s.TextCellsShown = 0;  // the field was drawn blank again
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
  if (left_out != nullptr) *left_out = s.LeftOut;
  if (s.Cancelled) return 27;
  return static_cast<std::uint8_t>(key.KeyChar);
}
