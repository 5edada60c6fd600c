// The line editor on random keys, anywhere on the screen, against the
// editor's rules, and the screen outside the field never changing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "support/scripted_backend.h"
#include "toolkit/console.h"
#include "toolkit/cursor_shape.h"
#include "toolkit/line_editor.h"

namespace {

constexpr int kRows = 25;
constexpr std::uint16_t kHiddenBit = 0x2000;

// The editor's state after each key, by its rules.
struct EditorModel {
  std::string text;
  int width, max_len, column, row;
  bool f10_ends;
  int cursor = 1, first = 1;
  bool insert = true, finished = false, cancelled = false;
  std::uint8_t end_key = 0;
  std::vector<Cell> field;  // the field's cells as drawn so far
  std::uint8_t attr;

  int Length() const { return static_cast<int>(text.size()); }

  static int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

  void Key(KeyPair key) {
    end_key = key.KeyChar;
    if (key.KeyChar == 0) {
      switch (key.KeyScan) {
        case Scan::Home:
          cursor = 1;
          break;
        case Scan::End:
          cursor = Length() + 1;
          break;
        case Scan::Left:
          --cursor;
          break;
        case Scan::Right:
          ++cursor;
          break;
        case Scan::Del:
          if (Length() >= cursor) text.erase(static_cast<std::size_t>(cursor - 1), 1);
          break;
        case Scan::Ins:
          insert = !insert;
          break;
        case Scan::F10:
          finished = finished || f10_ends;
          break;
        default:
          break;
      }
    } else if (key.KeyChar == 8) {
      if (cursor > 1) text.erase(static_cast<std::size_t>(--cursor - 1), 1);
    } else if (key.KeyChar == 13) {
      finished = true;
    } else if (key.KeyChar == 27) {
      cancelled = true;
    } else if (key.KeyChar == 10 || key.KeyChar == 26) {
      // not typed: in a tagfile they would end the line or the text
    } else {
      const char c = static_cast<char>(key.KeyChar);
      if (insert && Length() < max_len) {
        text.insert(static_cast<std::size_t>(cursor - 1), 1, c);
      } else if (Length() >= cursor) {
        text[static_cast<std::size_t>(cursor - 1)] = c;
      } else {
        text += c;
      }
      ++cursor;
    }
    if (cursor < first) first = cursor;
    if (first + width - 1 < cursor) first = cursor - width + 1;
    const int upper = std::min(Length() + 1, max_len);
    first = Clamp(first, 1, upper);
    cursor = Clamp(cursor, 1, upper);
    Redraw();
  }

  // The visible part of the text, then one blank when the text ends inside
  // the field; the cells after that keep what they showed.
  void Redraw() {
    int at = 0;
    for (int i = first; i <= std::min(Length(), first + width - 1); ++i)
      field[static_cast<std::size_t>(at++)] =
          Cell{static_cast<std::uint8_t>(text[static_cast<std::size_t>(i - 1)]), attr};
    if (first + width - 1 > Length()) field[static_cast<std::size_t>(at)] = Cell{' ', attr};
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
      const bool in_field = row == model.row && column >= model.column && column < model.column + model.width;
      const Cell& expected =
          in_field ? model.field[static_cast<std::size_t>(column - model.column)] : before.At(column, row);
      FUZZ_CHECK(SameCell(shown.At(column, row), expected),
                 "frame %zu: cell (%d, %d) is %d/%d, expected %d/%d (field at %d, %d, width %d)", frame, column, row,
                 shown.At(column, row).Char, shown.At(column, row).Attr, expected.Char, expected.Attr, model.column,
                 model.row, model.width);
    }
  }
}

KeyPair TakeKey(FuzzBytes& in) {
  static constexpr std::uint8_t kScans[] = {Scan::Home, Scan::End, Scan::Left, Scan::Right, Scan::Del,
                                            Scan::Ins,  Scan::F10, Scan::Up,   Scan::F1};
  const std::uint8_t kind = in.Byte();
  const std::uint8_t value = in.Byte();
  if (kind % 4 == 0) return KeyPair{0, kScans[value % sizeof kScans]};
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
  ShortString<80> text(in.Text(80));
  std::vector<KeyPair> keys;
  while (!in.empty() && keys.size() < 400) keys.push_back(TakeKey(in));

  EditorModel model{.text = text.Str(),
                    .width = EditorModel::Clamp(width, 1, Screen::kColumns - column + 1),
                    .max_len = EditorModel::Clamp(max_len, 1, 80),
                    .column = column,
                    .row = row,
                    .f10_ends = f10_ends,
                    .field = {},
                    .attr = attr};
  ScriptedBackend backend(keys, kRows);
  Console console(backend);
  EnsureFullScreen(console);
  // A screen of distinct cells, so that any stray write shows.
  for (std::size_t i = 0; i < console.Screen.Cells.size(); ++i)
    console.Screen.Cells[i] = Cell{static_cast<std::uint8_t>(fill + i * 7), static_cast<std::uint8_t>(fill ^ (i / 80))};
  console.Screen.CurrentAttr = attr;
  MoveCursor(console, column, row);
  const Screen before = console.Screen;
  for (int i = 0; i < model.width; ++i) model.field.push_back(before.At(column + i, row));

  const std::uint8_t end_key = EditLine(console, text, width, max_len, f10_ends);

  model.Redraw();
  const std::vector<Screen>& frames = backend.Frames();
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const Screen& frame = frames[k];
    CheckScreen(frame, before, model, k);
    FUZZ_CHECK(frame.CursorCol == column + model.cursor - model.first && frame.CursorRow == row,
               "frame %zu: cursor at (%d, %d), expected (%d, %d)", k, frame.CursorCol, frame.CursorRow,
               column + model.cursor - model.first, row);
    FUZZ_CHECK((frame.CursorShape & ~kHiddenBit) == ShapeOf(model.insert) && (frame.CursorShape & kHiddenBit) == 0,
               "frame %zu: cursor shape %04x in %s mode", k, frame.CursorShape, model.insert ? "insert" : "overwrite");
    FUZZ_CHECK(!model.finished && !model.cancelled, "the editor read key %zu after it had ended", k + 1);
    model.Key(k < keys.size() ? keys[k] : kEscKey);
  }
  FUZZ_CHECK(model.finished || model.cancelled, "the editor ended early, after %zu keys", frames.size());
  FUZZ_CHECK(text == model.text, "text [%s], expected [%s]", text.Str().c_str(), model.text.c_str());
  FUZZ_CHECK(end_key == model.end_key, "ended with %d, expected %d", end_key, model.end_key);
  FUZZ_CHECK((console.Screen.CursorShape & kHiddenBit) != 0, "the cursor is still shown");
  CheckScreen(console.Screen, before, model, frames.size());
  return 0;
}
