#include "toolkit/console.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/scripted_backend.h"
#include "toolkit/screen_picture_for_tests.h"

namespace {

struct ConsoleTest : ::testing::Test {
  ScriptedBackend backend;
  Console console{backend};
  Screen& screen = console.screen;

  // Starts the full screen and labels every row, so a scroll shows.
  void LabelRows() {
    ClearScreen(console);
    for (int row = 1; row <= screen.Rows; ++row) {
      MoveCursor(console, 1, row);
      WriteText(console, "row " + std::to_string(row));
    }
  }
};

TEST_F(ConsoleTest, PlainLinesBeforeTheFullScreen) {
  WriteLine(console, "usage: kelmo <message>");
  WriteText(console, "part one, ");
  WriteGlyphs(console, "part two");
  WriteLine(console, "");
  WriteBlanks(console, 2);
  WriteLine(console, "indented");
  EXPECT_FALSE(backend.full_screen_started());
  EXPECT_FALSE(console.full_screen);
  EXPECT_EQ(backend.plain_lines(),
            (std::vector<std::string>{"usage: kelmo <message>", "part one, part two", "  indented"}));
  // Nothing reached the model.
  EXPECT_EQ(RowPicture(screen, 1), FullRow(""));
}

TEST_F(ConsoleTest, PendingTextIsHandedOverWhenTheFullScreenStarts) {
  WriteText(console, "half a line");
  ClearScreen(console);
  EXPECT_TRUE(backend.full_screen_started());
  EXPECT_EQ(backend.plain_lines(), (std::vector<std::string>{"half a line"}));
  WriteLine(console, "on the model");
  EXPECT_EQ(backend.plain_lines().size(), 1u);
  EXPECT_EQ(RowPicture(screen, 1), FullRow("on the model"));
  EXPECT_EQ(CursorColumn(console), 1);
  EXPECT_EQ(CursorRow(console), 2);
}

TEST_F(ConsoleTest, EveryScreenOperationStartsTheFullScreenOnce) {
  using Operation = void (*)(Console&);
  const Operation operations[] = {
      [](Console& c) { ClearScreen(c); },
      [](Console& c) { MoveCursor(c, 3, 3); },
      [](Console& c) { ReadKeyPair(c); },
      [](Console& c) { WaitKey(c); },
      [](Console& c) { EnsureRows(c, 30); },
  };
  for (Operation operation : operations) {
    ScriptedBackend fresh;
    Console c(fresh);
    operation(c);
    EXPECT_TRUE(fresh.full_screen_started());
    EXPECT_TRUE(c.full_screen);
  }
}

TEST(ConsoleRows, ModelTakesTheBackendsRowsWithinLimits) {
  struct Case {
    int backend_rows, model_rows;
  };
  for (Case c : {Case{25, 25}, Case{50, 50}, Case{10, 25}, Case{255, 255}, Case{400, 255}}) {
    ScriptedBackend backend({}, c.backend_rows);
    Console console(backend);
    EnsureFullScreen(console);
    EXPECT_EQ(console.screen.Rows, c.model_rows) << c.backend_rows;
    EXPECT_EQ(console.screen.Cells.size(), static_cast<std::size_t>(80 * c.model_rows));
  }
}

TEST_F(ConsoleTest, StartsInLightGreyAtTheTopLeft) {
  EXPECT_EQ(screen.CurrentAttr, 7);
  EnsureFullScreen(console);
  EXPECT_EQ(CursorColumn(console), 1);
  EXPECT_EQ(CursorRow(console), 1);
  EXPECT_EQ(screen.At(40, 12).Attr, 7);
}

TEST_F(ConsoleTest, ClearScreenBlanksInCurrentAttrAndHomesTheCursor) {
  LabelRows();
  screen.CurrentAttr = 0x1F;
  MoveCursor(console, 40, 20);
  ClearScreen(console);
  for (const Cell& cell : screen.Cells) {
    ASSERT_EQ(cell.Char, ' ');
    ASSERT_EQ(cell.Attr, 0x1F);
  }
  EXPECT_EQ(CursorColumn(console), 1);
  EXPECT_EQ(CursorRow(console), 1);
}

TEST_F(ConsoleTest, MoveCursorOffTheScreenIsIgnored) {
  EnsureFullScreen(console);
  MoveCursor(console, 10, 5);
  const std::pair<int, int> off_screen[] = {{0, 5}, {81, 5}, {10, 0}, {10, 26}, {-1, -1}, {255, 255}};
  for (auto [column, row] : off_screen) {
    MoveCursor(console, column, row);
    EXPECT_EQ(CursorColumn(console), 10) << column << ',' << row;
    EXPECT_EQ(CursorRow(console), 5) << column << ',' << row;
  }
  MoveCursor(console, 80, 25);
  EXPECT_EQ(CursorColumn(console), 80);
  EXPECT_EQ(CursorRow(console), 25);
  MoveCursor(console, 1, 1);
  EXPECT_EQ(CursorColumn(console), 1);
  EXPECT_EQ(CursorRow(console), 1);
}

TEST_F(ConsoleTest, WriteTextPlacesInCurrentAttrAndWrapsPastColumn80) {
  ClearScreen(console);
  screen.CurrentAttr = 0x34;
  MoveCursor(console, 78, 3);
  WriteText(console, "abcde");
  EXPECT_EQ(RowPicture(screen, 3), FullRow(std::string(77, ' ') + "abc"));
  EXPECT_EQ(RowPicture(screen, 4), FullRow("de"));
  EXPECT_EQ(screen.At(80, 3).Attr, 0x34);
  EXPECT_EQ(screen.At(1, 4).Attr, 0x34);
  EXPECT_EQ(screen.At(3, 4).Attr, 7);  // not written
  EXPECT_EQ(CursorColumn(console), 3);
  EXPECT_EQ(CursorRow(console), 4);

  // A full row leaves the cursor at the start of the next one.
  MoveCursor(console, 1, 10);
  WriteText(console, std::string(80, 'x'));
  EXPECT_EQ(CursorColumn(console), 1);
  EXPECT_EQ(CursorRow(console), 11);
}

TEST_F(ConsoleTest, WriteTextScrollsBelowTheLastRow) {
  LabelRows();
  screen.CurrentAttr = 0x47;
  MoveCursor(console, 79, 25);
  WriteText(console, "xyz");
  EXPECT_EQ(RowPicture(screen, 1), FullRow("row 2"));
  EXPECT_EQ(RowPicture(screen, 23), FullRow("row 24"));
  EXPECT_EQ(RowPicture(screen, 24), FullRow("row 25" + std::string(72, ' ') + "xy"));
  EXPECT_EQ(RowPicture(screen, 25), FullRow("z"));
  // The new row is blank in CurrentAttr; the rows moved up keep their colours.
  EXPECT_EQ(screen.At(2, 25).Attr, 0x47);
  EXPECT_EQ(screen.At(80, 25).Attr, 0x47);
  EXPECT_EQ(screen.At(1, 24).Attr, 7);
  EXPECT_EQ(CursorColumn(console), 2);
  EXPECT_EQ(CursorRow(console), 25);
}

TEST_F(ConsoleTest, TheBottomRightCellScrollsAtOnce) {
  LabelRows();
  MoveCursor(console, 80, 25);
  WriteText(console, "!");
  EXPECT_EQ(RowPicture(screen, 24), FullRow("row 25" + std::string(73, ' ') + "!"));
  EXPECT_EQ(RowPicture(screen, 25), FullRow(""));
  EXPECT_EQ(CursorColumn(console), 1);
  EXPECT_EQ(CursorRow(console), 25);
}

TEST_F(ConsoleTest, ControlBytesOfWriteText) {
  ClearScreen(console);
  MoveCursor(console, 5, 2);
  WriteText(console, "ab\x07" "c");  // the bell shows nothing and takes no cell
  EXPECT_EQ(RowPicture(screen, 2), FullRow("    abc"));
  WriteText(console, "\bX");  // one column left, then overwrite
  EXPECT_EQ(RowPicture(screen, 2), FullRow("    abX"));
  WriteText(console, "\rY");  // column 1
  EXPECT_EQ(RowPicture(screen, 2), FullRow("Y   abX"));
  EXPECT_EQ(CursorColumn(console), 2);
  WriteText(console, "\b\b\b\bZ");  // not past column 1
  EXPECT_EQ(RowPicture(screen, 2), FullRow("Z   abX"));
  WriteText(console, "\nW");  // next row, same column
  EXPECT_EQ(RowPicture(screen, 3), FullRow(" W"));
  EXPECT_EQ(CursorColumn(console), 3);
  EXPECT_EQ(CursorRow(console), 3);
  WriteText(console, "\r\n");
  EXPECT_EQ(CursorColumn(console), 1);
  EXPECT_EQ(CursorRow(console), 4);
}

TEST_F(ConsoleTest, LineFeedOnTheLastRowScrolls) {
  LabelRows();
  MoveCursor(console, 7, 25);
  WriteText(console, "\n");
  EXPECT_EQ(RowPicture(screen, 24), FullRow("row 25"));
  EXPECT_EQ(RowPicture(screen, 25), FullRow(""));
  EXPECT_EQ(CursorColumn(console), 7);
  EXPECT_EQ(CursorRow(console), 25);
}

TEST_F(ConsoleTest, WriteGlyphsPlacesControlBytesAsGlyphs) {
  ClearScreen(console);
  screen.CurrentAttr = 0x30;
  MoveCursor(console, 10, 4);
  const std::string controls("\x07\x08\x0a\x0d\x09\x1a\x00\x1b", 8);
  WriteGlyphs(console, controls);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    EXPECT_EQ(screen.At(10 + static_cast<int>(i), 4).Char, static_cast<std::uint8_t>(controls[i])) << i;
    EXPECT_EQ(screen.At(10 + static_cast<int>(i), 4).Attr, 0x30) << i;
  }
  EXPECT_EQ(CursorColumn(console), 18);
  EXPECT_EQ(CursorRow(console), 4);
}

TEST_F(ConsoleTest, WriteGlyphsWrapsAndScrollsLikeWriteText) {
  LabelRows();
  MoveCursor(console, 79, 25);
  WriteGlyphs(console, "a\nb");
  EXPECT_EQ(RowPicture(screen, 24), FullRow("row 25" + std::string(72, ' ') + "a?"));
  EXPECT_EQ(screen.At(80, 24).Char, 10);
  EXPECT_EQ(RowPicture(screen, 25), FullRow("b"));
  EXPECT_EQ(CursorColumn(console), 2);
  EXPECT_EQ(CursorRow(console), 25);
}

TEST_F(ConsoleTest, WriteBlanks) {
  ClearScreen(console);
  MoveCursor(console, 1, 1);
  WriteText(console, "abcdef");
  MoveCursor(console, 2, 1);
  WriteBlanks(console, 0);
  WriteBlanks(console, -3);
  EXPECT_EQ(CursorColumn(console), 2);
  screen.CurrentAttr = 0x70;
  WriteBlanks(console, 3);
  EXPECT_EQ(RowPicture(screen, 1), FullRow("a   ef"));
  EXPECT_EQ(screen.At(4, 1).Attr, 0x70);
  EXPECT_EQ(CursorColumn(console), 5);
}

TEST_F(ConsoleTest, WriteLineOnTheModel) {
  LabelRows();
  MoveCursor(console, 30, 10);
  WriteLine(console, "text");
  EXPECT_EQ(RowPicture(screen, 10, 30, 33), "text");
  EXPECT_EQ(CursorColumn(console), 1);
  EXPECT_EQ(CursorRow(console), 11);
  MoveCursor(console, 30, 25);
  WriteLine(console, "last");
  EXPECT_EQ(RowPicture(screen, 24, 30, 33), "last");
  EXPECT_EQ(RowPicture(screen, 25), FullRow(""));
  EXPECT_EQ(CursorRow(console), 25);
}

TEST_F(ConsoleTest, EnsureRowsGrowsAndKeepsTheCells) {
  ClearScreen(console);
  MoveCursor(console, 80, 24);
  WriteText(console, "#");
  screen.CurrentAttr = 0x12;
  EnsureRows(console, 40);
  EXPECT_EQ(screen.Rows, 40);
  EXPECT_EQ(screen.At(80, 24).Char, '#');
  EXPECT_EQ(screen.At(80, 24).Attr, 7);
  EXPECT_EQ(screen.At(1, 40).Char, ' ');
  EXPECT_EQ(screen.At(1, 40).Attr, 0x12);
  MoveCursor(console, 1, 40);
  EXPECT_EQ(CursorRow(console), 40);

  EnsureRows(console, 30);  // never shrinks
  EXPECT_EQ(screen.Rows, 40);
  EnsureRows(console, 1000);
  EXPECT_EQ(screen.Rows, 255);
  EXPECT_EQ(screen.Cells.size(), static_cast<std::size_t>(80 * 255));
  EXPECT_EQ(CursorRow(console), 40);
}

TEST_F(ConsoleTest, KeysComeFromTheBackendWithTheModelShown) {
  backend.Type("a");
  backend.PressScan(Scan::F10);
  backend.Type("b");
  ClearScreen(console);
  WriteText(console, "shown");
  EXPECT_EQ(ReadKeyPair(console), (KeyPair{'a', 0}));
  EXPECT_EQ(ReadKeyPair(console), (KeyPair{0, Scan::F10}));
  WaitKey(console);  // discards the b
  EXPECT_EQ(ReadKeyPair(console), EscKey);  // the script has run dry
  EXPECT_EQ(backend.keys_read(), 4);
  ASSERT_EQ(backend.frames().size(), 4u);
  EXPECT_EQ(RowPicture(backend.frames()[0], 1), FullRow("shown"));
}

}  // namespace
