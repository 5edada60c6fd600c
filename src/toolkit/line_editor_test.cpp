#include "toolkit/line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_picture.h"
#include "support/scripted_backend.h"
#include "text/charset_text.h"
#include "text/cp437.h"
#include "toolkit/cursor_shape.h"

namespace {

constexpr int kFieldColumn = 6;
constexpr int kFieldRow = 12;
constexpr std::uint16_t kColourInsert = 0x0607;
constexpr std::uint16_t kColourOverwrite = 0x0007;
constexpr std::uint16_t kHidden = 0x2000;

// 'A'..'Z' over and over, so that a shifted view shows.
std::string Letters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('A' + i % 26));
  return s;
}

// The field's row is '#' outside the field and '.' inside it, so every cell
// the editor writes shows; the editor is then run on `text` with the keys
// queued in `backend_` (ESC once they run out).
class LineEditorTest : public ::testing::Test {
 protected:
  ScriptedBackend backend_;
  Console console_{backend_};
  Screen& screen_ = console_.Screen;
  InputText text_;
  int width_ = 70;
  Charset set_ = Charset::Cp437;
  bool left_out_ = false;

  std::uint8_t Edit(std::string_view start, int field_width, int max_len, bool f10_ends = false) {
    width_ = field_width;
    text_ = start;
    ClearScreen(console_);
    for (int col = 1; col <= Screen::kColumns; ++col) {
      const bool in_field = col >= kFieldColumn && col < kFieldColumn + width_;
      screen_.At(col, kFieldRow).Char = in_field ? '.' : '#';
    }
    MoveCursor(console_, kFieldColumn, kFieldRow);
    return EditLine(console_, text_, set_, field_width, max_len, f10_ends, &left_out_);
  }

  // The row as it was shown for the key read `frame` (0: just after entry).
  std::string FieldRow(int frame) const { return RowPicture(backend_.Frames()[frame], kFieldRow); }
  std::string Row(const std::string& field) const {
    return std::string(kFieldColumn - 1, '#') + field + std::string(80 - (kFieldColumn - 1) - field.size(), '#');
  }
  int FrameColumn(int frame) const { return backend_.Frames()[frame].CursorCol; }
  std::uint16_t FrameShape(int frame) const { return backend_.Frames()[frame].CursorShape; }
};

TEST_F(LineEditorTest, EmptyTextShowsOneBlankAndIgnoresMovesAndDeletes) {
  backend_.Press({8, 0});
  backend_.PressScan(Scan::Del);
  backend_.PressScan(Scan::Left);
  backend_.PressScan(Scan::End);
  backend_.Press({13, 0});
  EXPECT_EQ(Edit("", 70, 70), 13);
  EXPECT_EQ(text_.View(), "");
  ASSERT_EQ(backend_.Frames().size(), 5u);
  for (int frame = 0; frame < 5; ++frame) {
    EXPECT_EQ(FieldRow(frame), Row(" " + std::string(69, '.'))) << frame;
    EXPECT_EQ(FrameColumn(frame), kFieldColumn) << frame;
    EXPECT_EQ(backend_.Frames()[frame].CursorRow, kFieldRow) << frame;
    EXPECT_EQ(FrameShape(frame), kColourInsert) << frame;
  }
}

TEST_F(LineEditorTest, WidthEqualToMaxLenScrollsByOneAtTheEnd) {
  backend_.PressScan(Scan::End);
  backend_.Type("z");
  backend_.PressScan(Scan::Home);
  backend_.Press({13, 0});
  EXPECT_EQ(Edit(Letters(69), 70, 70), 13);
  EXPECT_EQ(text_.View(), Letters(69) + "z");
  // After End: the whole text, the blank after it, the cursor after its end.
  EXPECT_EQ(FieldRow(1), Row(Letters(69) + " "));
  EXPECT_EQ(FrameColumn(1), kFieldColumn + 69);
  // After z: the view starts at the second character, the cursor is on the last.
  EXPECT_EQ(FieldRow(2), Row(Letters(70).substr(1, 68) + "z "));
  EXPECT_EQ(FrameColumn(2), kFieldColumn + 68);
  // Home shows the whole text again.
  EXPECT_EQ(FieldRow(3), Row(Letters(69) + "z"));
  EXPECT_EQ(FrameColumn(3), kFieldColumn);
}

TEST_F(LineEditorTest, FullTextIsOverwrittenInInsertMode) {
  backend_.Type("1");  // at position 1: replaces A
  backend_.PressScan(Scan::End);
  backend_.Type("xyz");  // each replaces the last character
  backend_.Press({13, 0});
  Edit(Letters(70), 70, 70);
  EXPECT_EQ(text_.View(), std::string("1") + Letters(70).substr(1, 68) + "z");
  EXPECT_EQ(FrameShape(1), kColourInsert);  // still insert mode
  EXPECT_EQ(FieldRow(1), Row(std::string("1") + Letters(70).substr(1)));
  // End puts the cursor after the text, then back on position 70; the view
  // has moved one column on, so the cursor stands on the field's last text cell.
  for (int frame = 2; frame <= 5; ++frame) {
    EXPECT_EQ(FrameColumn(frame), kFieldColumn + 68) << frame;
  }
  EXPECT_EQ(FieldRow(5), Row(Letters(70).substr(1, 68) + "z "));
}

TEST_F(LineEditorTest, TextLongerThanMaxLenAtEntry) {
  const std::string start = Letters(75);
  backend_.PressScan(Scan::End);
  backend_.Type("q");                                  // the cursor cannot pass MaxLen: overwrites character 70
  for (int i = 0; i < 6; ++i) backend_.Press({8, 0});  // deletes 64..69: 69 characters left
  backend_.Type("r");                                  // now shorter than MaxLen: inserted
  backend_.Press({13, 0});
  Edit(start, 70, 70);
  EXPECT_EQ(FieldRow(0), Row(start.substr(0, 70)));
  // End: the view starts at character 7, the cursor is held on position 70.
  EXPECT_EQ(FieldRow(1), Row(start.substr(6) + " "));
  EXPECT_EQ(FrameColumn(1), kFieldColumn + 63);
  // Overwriting keeps the length; the characters past MaxLen stay.
  EXPECT_EQ(FieldRow(2), Row(start.substr(6, 63) + "q" + start.substr(70) + " "));
  EXPECT_EQ(FrameColumn(2), kFieldColumn + 63);
  EXPECT_EQ(text_.View(), start.substr(0, 63) + "rq" + start.substr(70));
}

TEST_F(LineEditorTest, ControlCharactersAreTypedAndShownAsGlyphs) {
  backend_.Type(std::string("a\tb\x07\x01\x1b", 6));  // ends with ESC
  EXPECT_EQ(Edit("", 20, 70), 27);
  EXPECT_EQ(text_.View(), "a\tb\x07\x01");
  const Screen& shown = backend_.Frames().back();
  const std::string typed = "a\tb\x07\x01";
  for (std::size_t i = 0; i < typed.size(); ++i) {
    EXPECT_EQ(shown.At(kFieldColumn + static_cast<int>(i), kFieldRow).Char,
              Cp437Glyph(static_cast<std::uint8_t>(typed[i])));
  }
  EXPECT_EQ(FieldRow(5), Row("a?b?? " + std::string(14, '.')));
  EXPECT_EQ(FrameColumn(5), kFieldColumn + 5);
}

// Ctrl-C is the one control that is not typed: it cancels as ESC does, and
// the edits stay, as after ESC; nothing read after it is typed.
TEST_F(LineEditorTest, CtrlCCancelsAsEscDoes) {
  backend_.Type(
      "ab\x03"
      "cd");
  EXPECT_EQ(Edit("x", 20, 70), 27);
  EXPECT_EQ(text_.View(), "abx");
  EXPECT_EQ(backend_.KeysRead(), 3);
  EXPECT_EQ(screen_.CursorShape & kHidden, kHidden);
}

// Read back from a tagfile, a byte 26 would end the text and an LF the line.
TEST_F(LineEditorTest, BytesThatWouldEndTheTextOrALineAreNotTyped) {
  backend_.Type(
      std::string("a\x1a"
                  "b\nc\x0b",
                  6));
  backend_.Press({13, 0});
  EXPECT_EQ(Edit("", 20, 70), 13);
  EXPECT_EQ(text_.View(), "abc\x0b");
  EXPECT_EQ(FrameColumn(static_cast<int>(backend_.Frames().size()) - 1), kFieldColumn + 4);
}

// What a UTF-8 keyboard types, stored in the text's set; a character the set
// cannot hold becomes its plain look-alike, as it is typed, and one without
// a look-alike is not typed at all, which the editor reports.
TEST_F(LineEditorTest, TypedCharactersAreStoredInTheTextsSet) {
  const struct {
    Charset Set;
    std::string Typed, Stored;
    bool LeftOut;
    int MaxLen = 70;
  } cases[] = {
      {Charset::Utf8, "Grüße — “typed” naïve ☺ 中😀", "Grüße — “typed” naïve ☺ 中😀", false},
      {Charset::Cp437, "Grüße — “typed” naïve ☺ 中😀",
       "Gr\x81\xe1"
       "e - \"typed\" na\x8bve \x01 ",
       true},
      {Charset::Cp437, "Grüße — “typed” ok",
       "Gr\x81\xe1"
       "e - \"typed\" ok",
       false},
      {Charset::Cp437, "it’s ‘so’… – x\u00a0y", "it's 'so'... - x\xffy", false},  // CP437 has the no-break space
      // An ellipsis at the end of a field: as many of its dots as fit.
      {Charset::Cp437, "abcd…", "abcd..", false, 6},
      {Charset::Cp437, "abcde…", "abcde.", false, 6},
      // Pasted glyphs that CP437 would store as a byte no key types (a line
      // end, an end of text, Backspace, ESC) are not typed there, on purpose;
      // in UTF-8 they are characters like any other.
      {Charset::Cp437, "a◙b♪c→d◘e←", "abcde", false},
      {Charset::Utf8, "a◙b♪c→d", "a◙b♪c→d", false},
      // A control character is its own byte in either set.
      {Charset::Utf8, "a\tb", "a\tb", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    backend_ = ScriptedBackend();
    backend_.Type(c.Typed);
    backend_.Press({13, 0});
    set_ = c.Set;
    EXPECT_EQ(Edit("", 70, c.MaxLen), 13);
    EXPECT_EQ(text_.View(), c.Stored);
    EXPECT_EQ(left_out_, c.LeftOut);
  }
  // Converted as typed: the field shows the look-alike at once.
  backend_ = ScriptedBackend();
  backend_.Type("a—");
  set_ = Charset::Cp437;
  Edit("", 20, 70);
  EXPECT_EQ(FieldRow(2), Row("a- " + std::string(17, '.')));
}

// Positions count characters and the field counts cells: a wide character
// takes two, the view scrolls by cells, and a deletion clears both.
TEST_F(LineEditorTest, WideCharactersTakeTwoCellsAndTheViewScrollsByCells) {
  set_ = Charset::Utf8;
  backend_.Type("ab中文");
  backend_.PressScan(Scan::Home);
  backend_.PressScan(Scan::Del);
  backend_.PressScan(Scan::End);
  backend_.Press({8, 0});
  backend_.Press({13, 0});
  EXPECT_EQ(Edit("", 5, 70), 13);
  EXPECT_EQ(text_.View(), "b中");
  const auto field = [&](int frame) {
    return RowPicture(backend_.Frames()[frame], kFieldRow, kFieldColumn, kFieldColumn + 4);
  };
  EXPECT_EQ(field(3), "ab?? ");  // a, b, then 中 in two cells
  EXPECT_EQ(backend_.Frames()[3].At(kFieldColumn + 2, kFieldRow).Char, U'中');
  EXPECT_EQ(backend_.Frames()[3].At(kFieldColumn + 3, kFieldRow).Char, Cell::kWideRight);
  EXPECT_EQ(FrameColumn(3), kFieldColumn + 4);
  // 文 and the cursor after it do not fit 5 cells from a: the view starts at 中.
  EXPECT_EQ(field(4), "???? ");
  EXPECT_EQ(backend_.Frames()[4].At(kFieldColumn, kFieldRow).Char, U'中');
  EXPECT_EQ(backend_.Frames()[4].At(kFieldColumn + 2, kFieldRow).Char, U'文');
  EXPECT_EQ(FrameColumn(4), kFieldColumn + 4);
  EXPECT_EQ(field(5), "ab?? ");  // Home
  EXPECT_EQ(FrameColumn(5), kFieldColumn);
  EXPECT_EQ(field(6), "b????");  // Del: all of b中文 fits
  EXPECT_EQ(backend_.Frames()[6].At(kFieldColumn + 3, kFieldRow).Char, U'文');
  // End scrolls to 中文 again; Backspace deletes 文, and both its cells are
  // blank again.
  EXPECT_EQ(RowPicture(screen_, kFieldRow, kFieldColumn, kFieldColumn + 4), "??   ");
  EXPECT_EQ(screen_.At(kFieldColumn, kFieldRow).Char, U'中');
  EXPECT_EQ(screen_.At(kFieldColumn + 2, kFieldRow).Char, U' ');
  EXPECT_EQ(screen_.At(kFieldColumn + 3, kFieldRow).Char, U' ');
}

TEST_F(LineEditorTest, MaxLenCountsCharactersOfAnyLength) {
  const struct {
    Charset Set;
    std::string One;
    std::size_t Bytes;
  } cases[] = {{Charset::Utf8, "ä", 2}, {Charset::Utf8, "—", 3}, {Charset::Utf8, "😀", 4}, {Charset::Cp437, "ä", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.One);
    backend_ = ScriptedBackend();
    std::string paste;
    for (int i = 0; i < 75; ++i) paste += c.One;
    backend_.Type(paste);
    backend_.Press({13, 0});
    set_ = c.Set;
    Edit("", 70, 70);
    EXPECT_EQ(text_.size(), 70 * c.Bytes);
    EXPECT_EQ(CharacterCount(text_.View(), c.Set), 70u);
  }
}

TEST_F(LineEditorTest, EscKeepsTheEdits) {
  backend_.Type("xy");
  backend_.PressScan(Scan::Del);
  backend_.Press({27, 0});
  backend_.Type("never read");
  EXPECT_EQ(Edit("abc", 70, 70), 27);
  EXPECT_EQ(text_.View(), "xybc");
  EXPECT_EQ(backend_.KeysRead(), 4);
  // The key that ends editing is followed by a redraw too; the blank written
  // after "xyabc" stays until the caller blanks the field again.
  EXPECT_EQ(RowPicture(screen_, kFieldRow), Row("xybc  " + std::string(64, '.')));
}

TEST_F(LineEditorTest, F10EndsOnlyWhenAllowed) {
  backend_.PressScan(Scan::F10);
  backend_.Type("z\r");
  EXPECT_EQ(Edit("abc", 70, 70, false), 13);
  EXPECT_EQ(text_.View(), "zabc");
  EXPECT_EQ(backend_.KeysRead(), 3);

  ScriptedBackend other;
  other.Type("z");
  other.PressScan(Scan::F10);
  other.Type("never read");
  Console other_console(other);
  InputText other_text("abc");
  EXPECT_EQ(EditLine(other_console, other_text, Charset::Cp437, 70, 70, true), 0);
  EXPECT_EQ(other_text.View(), "zabc");
  EXPECT_EQ(other.KeysRead(), 2);
}

TEST_F(LineEditorTest, BackspaceAndDelAtTheEnds) {
  struct Case {
    std::vector<KeyPair> Keys;
    std::string Expected;
  };
  const KeyPair backspace{8, 0}, del{0, Scan::Del}, home{0, Scan::Home}, end{0, Scan::End}, right{0, Scan::Right},
      left{0, Scan::Left};
  const Case cases[] = {
      {{backspace}, "abc"},               // at position 1
      {{end, del}, "abc"},                // after the last character
      {{end, right, right, del}, "abc"},  // Right cannot pass the end
      {{end, backspace}, "ab"},
      {{home, del}, "bc"},
      {{right, backspace}, "bc"},
      {{right, del}, "ac"},
      {{end, left, del}, "ab"},
      {{home, left, left, backspace, del}, "bc"},  // Left cannot pass position 1
  };
  for (const Case& c : cases) {
    backend_ = ScriptedBackend(c.Keys);
    Edit("abc", 70, 70);
    EXPECT_EQ(text_.View(), c.Expected) << c.Keys.size() << " keys";
  }
}

TEST_F(LineEditorTest, InsToggleChangesTheShapeAndTheTyping) {
  backend_.PressScan(Scan::Ins);
  backend_.Type("XY");
  backend_.PressScan(Scan::End);
  backend_.Type("Z");  // appended in overwrite mode
  backend_.PressScan(Scan::Ins);
  backend_.PressScan(Scan::Home);
  backend_.Type("-");
  backend_.Press({13, 0});
  Edit("abc", 70, 70);
  EXPECT_EQ(text_.View(), "-XYcZ");
  EXPECT_EQ(FrameShape(0), kColourInsert);
  EXPECT_EQ(FrameShape(1), kColourOverwrite);
  EXPECT_EQ(FrameShape(5), kColourOverwrite);
  EXPECT_EQ(FrameShape(6), kColourInsert);
}

TEST(LineEditorShapes, MonochromeShapes) {
  ScriptedBackend backend({}, 25, true);
  backend.PressScan(Scan::Ins);
  Console console(backend);
  InputText text("abc");
  EditLine(console, text, Charset::Cp437, 10, 70, false);
  EXPECT_EQ(backend.Frames()[0].CursorShape, 0x0C0D);
  EXPECT_EQ(backend.Frames()[1].CursorShape, 0x000D);
  EXPECT_EQ(GetCursorShape(console), 0x000D | kHidden);
}

TEST_F(LineEditorTest, CursorShownWhileEditingAndHiddenOnReturn) {
  SetCursorShape(console_, 0x2C0D);  // hidden before the call
  backend_.Press({13, 0});
  Edit("abc", 70, 70);
  EXPECT_EQ(FrameShape(0), kColourInsert);
  EXPECT_EQ(GetCursorShape(console_), kColourInsert | kHidden);
}

TEST_F(LineEditorTest, NarrowFieldScrollsBothWays) {
  backend_.PressScan(Scan::End);
  for (int i = 0; i < 5; ++i) backend_.PressScan(Scan::Left);
  backend_.Press({13, 0});
  Edit("abcdefghij", 5, 80);
  EXPECT_EQ(FieldRow(1), Row("ghij "));
  EXPECT_EQ(FrameColumn(1), kFieldColumn + 4);
  EXPECT_EQ(FieldRow(2), Row("ghij "));
  EXPECT_EQ(FrameColumn(2), kFieldColumn + 3);
  EXPECT_EQ(FieldRow(5), Row("ghij "));
  EXPECT_EQ(FrameColumn(5), kFieldColumn);
  EXPECT_EQ(FieldRow(6), Row("fghij"));  // the view follows the cursor left
  EXPECT_EQ(FrameColumn(6), kFieldColumn);
}

TEST_F(LineEditorTest, APasteNeverPassesMaxLenNorLeavesTheField) {
  struct Case {
    int Width, MaxLen;
    std::size_t ExpectedLength;
  };
  // MaxLen beyond the text's capacity of 80 is never passed; it is held to 80.
  for (Case c : {Case{70, 70, 70}, Case{20, 70, 70}, Case{1, 5, 5}, Case{70, 255, 80}}) {
    const std::string paste = Letters(500) + std::string("\t\n\r\a", 4) + Letters(100);
    backend_ = ScriptedBackend();
    for (char ch : paste) {
      if (ch != '\r') backend_.Press({static_cast<std::uint8_t>(ch), 0});
    }
    Edit("", c.Width, c.MaxLen);
    EXPECT_EQ(text_.size(), c.ExpectedLength) << c.Width << '/' << c.MaxLen;
    for (const Screen& frame : backend_.Frames()) {
      const std::string row = RowPicture(frame, kFieldRow);
      ASSERT_EQ(row.substr(0, kFieldColumn - 1), std::string(kFieldColumn - 1, '#'));
      ASSERT_EQ(row.substr(static_cast<std::size_t>(kFieldColumn - 1 + c.Width)),
                std::string(static_cast<std::size_t>(80 - (kFieldColumn - 1) - c.Width), '#'));
      ASSERT_EQ(RowPicture(frame, kFieldRow - 1), FullRow(""));
      ASSERT_EQ(RowPicture(frame, kFieldRow + 1), FullRow(""));
      ASSERT_EQ(frame.CursorRow, kFieldRow);
      ASSERT_GE(frame.CursorCol, kFieldColumn);
      ASSERT_LT(frame.CursorCol, kFieldColumn + c.Width);
    }
  }
}

TEST(LineEditorField, AFieldPastTheRowsEndStopsAtColumn80) {
  ScriptedBackend backend;
  backend.Type(Letters(100));
  Console console(backend);
  ClearScreen(console);
  MoveCursor(console, 75, 3);
  InputText text;
  EditLine(console, text, Charset::Cp437, 70, 70, false);
  EXPECT_EQ(text.size(), 70u);
  // The last 30 letters each overwrote position 70; the view is scrolled by
  // one, as at the end of any full text.
  EXPECT_EQ(text.View(), Letters(69) + Letters(100).substr(99));
  EXPECT_EQ(RowPicture(console.Screen, 3, 75, 80), Letters(69).substr(65) + Letters(100).substr(99) + " ");
  EXPECT_EQ(RowPicture(console.Screen, 4), FullRow(""));
  for (const Screen& frame : backend.Frames()) {
    ASSERT_EQ(frame.CursorRow, 3);
    ASSERT_GE(frame.CursorCol, 75);
  }
}

TEST_F(LineEditorTest, WritesInTheCallersAttribute) {
  screen_.CurrentAttr = 0x1E;
  backend_.Type("x");
  Edit("ab", 10, 70);
  EXPECT_EQ(screen_.CurrentAttr, 0x1E);
  for (int col = kFieldColumn; col < kFieldColumn + 4; ++col) {
    EXPECT_EQ(screen_.At(col, kFieldRow).Attr, 0x1E) << col;
  }
  EXPECT_EQ(screen_.At(kFieldColumn + 4, kFieldRow).Char, '.');  // not written
}

}  // namespace

// A field that ends in the screen's bottom-right cell: writing that cell must
// not scroll the screen, whether it gets a character or the blank after the
// text. Every cell outside the field keeps its '#'.
TEST(LineEditorCorner, AFieldInTheBottomRightCornerWritesOnlyItsCells) {
  const struct {
    std::string Typed;
    std::string Field;  // after the typing and one Backspace
  } cases[] = {
      {"abcdefghi", "abcdefgh  "},
      {"abcdefghij", "bcdefghi  "},
      {"abcdefghijklm", "efghijkl  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    ScriptedBackend backend;
    Console console{backend};
    ClearScreen(console);
    for (Cell& cell : console.Screen.Cells) cell.Char = '#';
    backend.Type(c.Typed);
    backend.Press({8, 0});
    backend.Press({13, 0});
    MoveCursor(console, 71, 25);
    InputText text;
    EXPECT_EQ(EditLine(console, text, Charset::Cp437, 10, 70, false), 13);
    EXPECT_EQ(text.View(), c.Typed.substr(0, c.Typed.size() - 1));
    for (const Screen& shown : backend.Frames()) {
      for (int row = 1; row <= 24; ++row) ASSERT_EQ(RowPicture(shown, row), std::string(80, '#')) << row;
      ASSERT_EQ(RowPicture(shown, 25, 1, 70), std::string(70, '#'));
    }
    EXPECT_EQ(RowPicture(console.Screen, 25, 71, 80), c.Field);
  }
}
