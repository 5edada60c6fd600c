// The line editor on random keys, anywhere on the screen, against the
// editor's rules, and the screen outside the field never changing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "text/cp437.h"
#include "support/scripted_backend.h"
#include "toolkit/console.h"
#include "toolkit/cursor_shape.h"
#include "toolkit/line_editor.h"

namespace {

constexpr int kRows = 25;
constexpr std::uint16_t kHiddenBit = 0x2000;

// The editor's state after each key, by its rules.
struct EditorModel {
  std::string Text;
  int Width, MaxLen, Column, Row;
  bool F10Ends;
  int Cursor = 1, First = 1;
  bool Insert = true, Finished = false, Cancelled = false;
  std::uint8_t EndKey = 0;
  std::vector<Cell> Field;  // the field's cells as drawn so far
  std::uint8_t Attr;

  int Length() const { return static_cast<int>(Text.size()); }

  // The CP437 byte a typed character becomes: a control stays itself; a
  // character CP437 lacks, and a glyph that would be stored as a byte no key
  // types (LF, CR, 26, Backspace, ESC), is not typed.
  static std::optional<char> Cp437Typed(char32_t ch) {
    if (ch < 0x20) return static_cast<char>(ch);
    const std::optional<std::uint8_t> byte = Cp437FromUnicode(ch);
    if (!byte || *byte == 8 || *byte == '\n' || *byte == '\r' || *byte == 26 || *byte == 27) return std::nullopt;
    return static_cast<char>(*byte);
  }

  static int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

  void Key(KeyPair key) {
    EndKey = static_cast<std::uint8_t>(key.KeyChar);
    if (key.KeyChar == 0) {
      switch (key.KeyScan) {
        case Scan::Home:
          Cursor = 1;
          break;
        case Scan::End:
          Cursor = Length() + 1;
          break;
        case Scan::Left:
          --Cursor;
          break;
        case Scan::Right:
          ++Cursor;
          break;
        case Scan::Del:
          if (Length() >= Cursor) Text.erase(static_cast<std::size_t>(Cursor - 1), 1);
          break;
        case Scan::Ins:
          Insert = !Insert;
          break;
        case Scan::F10:
          Finished = Finished || F10Ends;
          break;
        default:
          break;
      }
    } else if (key.KeyChar == 8) {
      if (Cursor > 1) Text.erase(static_cast<std::size_t>(--Cursor - 1), 1);
    } else if (key.KeyChar == 13) {
      Finished = true;
    } else if (key.KeyChar == 27 || key.KeyChar == 3) {
      Cancelled = true;  // ESC, or Ctrl-C as ESC
      EndKey = 27;
    } else if (key.KeyChar == 10 || key.KeyChar == 26) {
      // not typed: in a tagfile they would end the line or the text
    } else if (const std::optional<char> typed = Cp437Typed(key.KeyChar)) {
      const char c = *typed;
      if (Insert && Length() < MaxLen) {
        Text.insert(static_cast<std::size_t>(Cursor - 1), 1, c);
      } else if (Length() >= Cursor) {
        Text[static_cast<std::size_t>(Cursor - 1)] = c;
      } else {
        Text += c;
      }
      ++Cursor;
    }
    if (Cursor < First) First = Cursor;
    if (First + Width - 1 < Cursor) First = Cursor - Width + 1;
    const int upper = std::min(Length() + 1, MaxLen);
    First = Clamp(First, 1, upper);
    Cursor = Clamp(Cursor, 1, upper);
    Redraw();
  }

  // The visible part of the text, then one blank when the text ends inside
  // the field; the cells after that keep what they showed.
  void Redraw() {
    int at = 0;
    for (int i = First; i <= std::min(Length(), First + Width - 1); ++i)
      Field[static_cast<std::size_t>(at++)] =
          Cell{Cp437Glyph(static_cast<std::uint8_t>(Text[static_cast<std::size_t>(i - 1)])), Attr};
    if (First + Width - 1 > Length()) Field[static_cast<std::size_t>(at)] = Cell{' ', Attr};
  }
};

bool SameCell(const Cell& a, const Cell& b) { return a.Char == b.Char && a.Attr == b.Attr; }

std::uint16_t ShapeOf(bool insert) {
  ScriptedBackend backend;
  Console console(backend);
  if (insert) {
    CursorInsert(console);
  } else {
    CursorOverwrite(console);
  }
  return GetCursorShape(console);
}

// Every cell is where the model puts it: the field as drawn, the rest of the
// screen as it was before the editor started.
void CheckScreen(const Screen& shown, const Screen& before, const EditorModel& model, std::size_t frame) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const bool in_field = row == model.Row && column >= model.Column && column < model.Column + model.Width;
      const Cell& expected =
          in_field ? model.Field[static_cast<std::size_t>(column - model.Column)] : before.At(column, row);
      FUZZ_CHECK(SameCell(shown.At(column, row), expected),
                 "frame %zu: cell (%d, %d) is %d/%d, expected %d/%d (field at %d, %d, width %d)", frame, column, row,
                 static_cast<int>(shown.At(column, row).Char), shown.At(column, row).Attr,
                 static_cast<int>(expected.Char), expected.Attr, model.Column, model.Row, model.Width);
    }
  }
}

KeyPair TakeKey(FuzzBytes& in) {
  static constexpr std::uint8_t kScans[] = {Scan::Home, Scan::End, Scan::Left, Scan::Right, Scan::Del,
                                            Scan::Ins,  Scan::F10, Scan::Up,   Scan::F1};
  const std::uint8_t kind = in.Byte();
  const std::uint8_t value = in.Byte();
  if (kind % 4 == 0) return KeyPair{0, kScans[value % sizeof kScans]};
  if (kind % 4 == 1) return KeyPair{Cp437Glyph(value), 0};  // the PC's pictures, as a paste brings them
  return KeyPair{value, 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzBytes in(data, size);
  const int column = in.Number(79) + 1;
  const int row = in.Number(kRows - 1) + 1;
  const int width = in.Number(90);
  const int max_len = in.Number(90);
  const bool f10_ends = in.Flag();
  const std::uint8_t attr = in.Byte();
  const std::uint8_t fill = in.Byte();
  InputText text(in.Text(80));
  std::vector<KeyPair> keys;
  while (!in.empty() && keys.size() < 400) keys.push_back(TakeKey(in));

  EditorModel model{.Text = text.Str(),
                    .Width = EditorModel::Clamp(width, 1, Screen::kColumns - column + 1),
                    .MaxLen = EditorModel::Clamp(max_len, 1, 80),
                    .Column = column,
                    .Row = row,
                    .F10Ends = f10_ends,
                    .Field = {},
                    .Attr = attr};
  ScriptedBackend backend(keys, kRows);
  Console console(backend);
  EnsureFullScreen(console);
  // A screen of distinct cells, so that any stray write shows.
  for (std::size_t i = 0; i < console.Screen.Cells.size(); ++i)
    console.Screen.Cells[i] =
        Cell{Cp437Glyph(static_cast<std::uint8_t>(fill + i * 7)), static_cast<std::uint8_t>(fill ^ (i / 80))};
  console.Screen.CurrentAttr = attr;
  MoveCursor(console, column, row);
  const Screen before = console.Screen;
  for (int i = 0; i < model.Width; ++i) model.Field.push_back(before.At(column + i, row));

  const std::uint8_t end_key = EditLine(console, text, Charset::Cp437, width, max_len, f10_ends);

  model.Redraw();
  const std::vector<Screen>& frames = backend.Frames();
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const Screen& frame = frames[k];
    CheckScreen(frame, before, model, k);
    FUZZ_CHECK(frame.CursorCol == column + model.Cursor - model.First && frame.CursorRow == row,
               "frame %zu: cursor at (%d, %d), expected (%d, %d)", k, frame.CursorCol, frame.CursorRow,
               column + model.Cursor - model.First, row);
    FUZZ_CHECK((frame.CursorShape & ~kHiddenBit) == ShapeOf(model.Insert) && (frame.CursorShape & kHiddenBit) == 0,
               "frame %zu: cursor shape %04x in %s mode", k, frame.CursorShape, model.Insert ? "insert" : "overwrite");
    FUZZ_CHECK(!model.Finished && !model.Cancelled, "the editor read key %zu after it had ended", k + 1);
    model.Key(k < keys.size() ? keys[k] : kEscKey);
  }
  FUZZ_CHECK(model.Finished || model.Cancelled, "the editor ended early, after %zu keys", frames.size());
  FUZZ_CHECK(text == model.Text, "text [%s], expected [%s]", text.Str().c_str(), model.Text.c_str());
  FUZZ_CHECK(end_key == model.EndKey, "ended with %d, expected %d", end_key, model.EndKey);
  FUZZ_CHECK((console.Screen.CursorShape & kHiddenBit) != 0, "the cursor is still shown");
  CheckScreen(console.Screen, before, model, frames.size());
  return 0;
}
