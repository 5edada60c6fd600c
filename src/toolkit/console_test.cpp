/*
 * Drives the console operations against a scripted backend and compares what reaches the screen
 * model or the plain output with the expected result. A test queues keys and size changes in the
 * backend first, then calls the operations, since reading a key is what plays the script back.
 * Results are read from the model's cells as row pictures, from single cells where the colour or
 * the exact glyph matters, and from the cursor position. Most cases sit at an edge: column 80, row
 * 25, the last cell, or the moment the full screen starts.
 */
#include "toolkit/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cp437.h"
#include "support/screen_picture.h"
#include "support/scripted_backend.h"

namespace {

// The member order matters: the console keeps a pointer to the backend, and screen_ refers into
// the console, so each must be constructed after the one it depends on. Because screen_ is a
// reference and not a copy, it shows every later change of the model, and setting its CurrentAttr
// colours the next write.
class ConsoleTest : public ::testing::Test {
 protected:
  ScriptedBackend backend_;
  Console console_{backend_};
  Screen& screen_ = console_.Screen;

  // Starts the full screen and labels every row, so a scroll shows.
  void LabelRows() {
    // Clearing first starts the full screen, so the loop's limit is the row count taken from the
    // backend. The labels never reach column 80, so writing the last one does not scroll.
    ClearScreen(console_);
    for (int row = 1; row <= screen_.Rows; ++row) {
      MoveCursor(console_, 1, row);
      WriteText(console_, "row " + std::to_string(row));
    }
  }
};

TEST_F(ConsoleTest, PlainLinesBeforeTheFullScreen) {
  WriteLine(console_, "usage: kelmo <message>");
  WriteText(console_, "part one, ");
  WriteCharacters(console_, "part two", Charset::Cp437, 80);
  WriteLine(console_, "");
  WriteBlanks(console_, 2);
  WriteLine(console_, "indented");
  EXPECT_FALSE(backend_.FullScreenStarted());
  EXPECT_FALSE(console_.FullScreen);
  // The empty WriteLine ends the line that two earlier calls had collected, so both parts arrive
  // as one entry. The two blanks are collected in the same way.
  EXPECT_EQ(backend_.PlainLines(),
            (std::vector<std::string>{"usage: kelmo <message>", "part one, part two", "  indented"}));
  // Nothing reached the model.
  EXPECT_EQ(RowPicture(screen_, 1), FullRow(""));
}

TEST_F(ConsoleTest, PendingTextIsHandedOverWhenTheFullScreenStarts) {
  WriteText(console_, "half a line");
  ClearScreen(console_);
  EXPECT_TRUE(backend_.FullScreenStarted());
  EXPECT_EQ(backend_.PlainLines(), (std::vector<std::string>{"half a line"}));
  WriteLine(console_, "on the model");
  // Still one plain line: once the full screen runs, WriteLine goes to the model and hands nothing
  // more to the backend.
  EXPECT_EQ(backend_.PlainLines().size(), 1u);
  EXPECT_EQ(RowPicture(screen_, 1), FullRow("on the model"));
  EXPECT_EQ(CursorColumn(console_), 1);
  EXPECT_EQ(CursorRow(console_), 2);
}

TEST_F(ConsoleTest, EveryScreenOperationStartsTheFullScreenOnce) {
  using Operation = void (*)(Console&);
  // Lambdas without captures convert to plain function pointers, so one array holds them all. The
  // key reads need no scripted key, because a backend with an empty script answers with ESC.
  const Operation operations[] = {
      [](Console& c) { ClearScreen(c); },
      [](Console& c) { MoveCursor(c, 3, 3); },
      [](Console& c) { ReadKeyPair(c); },
      [](Console& c) { WaitKey(c); },
  };
  for (Operation operation : operations) {
    // A new backend and console for each operation, as the full screen started by one would hide
    // whether the next starts it too.
    ScriptedBackend fresh;
    Console c(fresh);
    operation(c);
    EXPECT_TRUE(fresh.FullScreenStarted());
    EXPECT_TRUE(c.FullScreen);
  }
}

TEST(ConsoleRows, ModelTakesTheBackendsRowsWithinLimits) {
  struct Case {
    int BackendRows, ModelRows;
  };
  // Values inside 25..255 pass unchanged; 10 is raised to 25 and 400 lowered to 255. The cell
  // count must follow the adjusted number: 10 backend rows give 80 * 25 = 2000 cells.
  for (Case c : {Case{25, 25}, Case{50, 50}, Case{10, 25}, Case{255, 255}, Case{400, 255}}) {
    ScriptedBackend backend({}, c.BackendRows);
    Console console(backend);
    EnsureFullScreen(console);
    EXPECT_EQ(console.Screen.Rows, c.ModelRows) << c.BackendRows;
    EXPECT_EQ(console.Screen.Cells.size(), static_cast<std::size_t>(80 * c.ModelRows));
  }
}

TEST_F(ConsoleTest, StartsInLightGreyAtTheTopLeft) {
  EXPECT_EQ(screen_.CurrentAttr, 7);
  EnsureFullScreen(console_);
  EXPECT_EQ(CursorColumn(console_), 1);
  EXPECT_EQ(CursorRow(console_), 1);
  EXPECT_EQ(screen_.At(40, 12).Attr, 7);
}

TEST_F(ConsoleTest, ClearScreenBlanksInCurrentAttrAndHomesTheCursor) {
  LabelRows();
  // Differs from the 7 the labels were written in, so a cell left alone, or blanked in the old
  // colour, is noticed.
  screen_.CurrentAttr = 0x1F;
  MoveCursor(console_, 40, 20);
  ClearScreen(console_);
  for (const Cell& cell : screen_.Cells) {
    ASSERT_EQ(cell.Char, ' ');
    ASSERT_EQ(cell.Attr, 0x1F);
  }
  EXPECT_EQ(CursorColumn(console_), 1);
  EXPECT_EQ(CursorRow(console_), 1);
}

TEST_F(ConsoleTest, MoveCursorOffTheScreenIsIgnored) {
  EnsureFullScreen(console_);
  MoveCursor(console_, 10, 5);
  // The first four pairs are one step past the left, right, top and bottom edge with the other
  // coordinate valid, which shows that a bad position is dropped whole and its valid half is not
  // applied.
  const std::pair<int, int> off_screen[] = {{0, 5}, {81, 5}, {10, 0}, {10, 26}, {-1, -1}, {255, 255}};
  for (auto [column, row] : off_screen) {
    MoveCursor(console_, column, row);
    EXPECT_EQ(CursorColumn(console_), 10) << column << ',' << row;
    EXPECT_EQ(CursorRow(console_), 5) << column << ',' << row;
  }
  MoveCursor(console_, 80, 25);
  EXPECT_EQ(CursorColumn(console_), 80);
  EXPECT_EQ(CursorRow(console_), 25);
  MoveCursor(console_, 1, 1);
  EXPECT_EQ(CursorColumn(console_), 1);
  EXPECT_EQ(CursorRow(console_), 1);
}

TEST_F(ConsoleTest, WriteTextPlacesInCurrentAttrAndWrapsPastColumn80) {
  ClearScreen(console_);
  screen_.CurrentAttr = 0x34;
  MoveCursor(console_, 78, 3);
  // From column 78, a, b and c fill columns 78 to 80, and d and e take columns 1 and 2 of row 4,
  // which leaves the cursor on column 3.
  WriteText(console_, "abcde");
  EXPECT_EQ(RowPicture(screen_, 3), FullRow(std::string(77, ' ') + "abc"));
  EXPECT_EQ(RowPicture(screen_, 4), FullRow("de"));
  EXPECT_EQ(screen_.At(80, 3).Attr, 0x34);
  EXPECT_EQ(screen_.At(1, 4).Attr, 0x34);
  EXPECT_EQ(screen_.At(3, 4).Attr, 7);  // not written
  EXPECT_EQ(CursorColumn(console_), 3);
  EXPECT_EQ(CursorRow(console_), 4);

  // A full row leaves the cursor at the start of the next one.
  MoveCursor(console_, 1, 10);
  WriteText(console_, std::string(80, 'x'));
  EXPECT_EQ(CursorColumn(console_), 1);
  EXPECT_EQ(CursorRow(console_), 11);
}

TEST_F(ConsoleTest, WriteTextScrollsBelowTheLastRow) {
  LabelRows();
  screen_.CurrentAttr = 0x47;
  MoveCursor(console_, 79, 25);
  // x and y fill columns 79 and 80 of row 25. The write to column 80 scrolls at once, so that row
  // becomes row 24 and z lands at the start of the new row 25.
  WriteText(console_, "xyz");
  EXPECT_EQ(RowPicture(screen_, 1), FullRow("row 2"));
  EXPECT_EQ(RowPicture(screen_, 23), FullRow("row 24"));
  EXPECT_EQ(RowPicture(screen_, 24), FullRow("row 25" + std::string(72, ' ') + "xy"));
  EXPECT_EQ(RowPicture(screen_, 25), FullRow("z"));
  // The new row is blank in CurrentAttr; the rows moved up keep their colours.
  EXPECT_EQ(screen_.At(2, 25).Attr, 0x47);
  EXPECT_EQ(screen_.At(80, 25).Attr, 0x47);
  EXPECT_EQ(screen_.At(1, 24).Attr, 7);
  EXPECT_EQ(CursorColumn(console_), 2);
  EXPECT_EQ(CursorRow(console_), 25);
}

TEST_F(ConsoleTest, TheBottomRightCellScrollsAtOnce) {
  LabelRows();
  MoveCursor(console_, 80, 25);
  WriteText(console_, "!");
  EXPECT_EQ(RowPicture(screen_, 24), FullRow("row 25" + std::string(73, ' ') + "!"));
  EXPECT_EQ(RowPicture(screen_, 25), FullRow(""));
  EXPECT_EQ(CursorColumn(console_), 1);
  EXPECT_EQ(CursorRow(console_), 25);
}

TEST_F(ConsoleTest, ControlBytesOfWriteText) {
  ClearScreen(console_);
  MoveCursor(console_, 5, 2);
  // The literal is split after \x07 because a hex escape takes in every hex digit that follows,
  // and c is one.
  WriteText(console_,
            "ab\x07"
            "c");  // the bell shows nothing and takes no cell
  EXPECT_EQ(RowPicture(screen_, 2), FullRow("    abc"));
  WriteText(console_, "\bX");  // one column left, then overwrite
  EXPECT_EQ(RowPicture(screen_, 2), FullRow("    abX"));
  WriteText(console_, "\rY");  // column 1
  EXPECT_EQ(RowPicture(screen_, 2), FullRow("Y   abX"));
  EXPECT_EQ(CursorColumn(console_), 2);
  // The cursor stands on column 2, so the first backspace reaches column 1 and the other three
  // change nothing.
  WriteText(console_, "\b\b\b\bZ");  // not past column 1
  EXPECT_EQ(RowPicture(screen_, 2), FullRow("Z   abX"));
  WriteText(console_, "\nW");  // next row, same column
  EXPECT_EQ(RowPicture(screen_, 3), FullRow(" W"));
  EXPECT_EQ(CursorColumn(console_), 3);
  EXPECT_EQ(CursorRow(console_), 3);
  WriteText(console_, "\r\n");
  EXPECT_EQ(CursorColumn(console_), 1);
  EXPECT_EQ(CursorRow(console_), 4);
}

TEST_F(ConsoleTest, LineFeedOnTheLastRowScrolls) {
  LabelRows();
  MoveCursor(console_, 7, 25);
  WriteText(console_, "\n");
  EXPECT_EQ(RowPicture(screen_, 24), FullRow("row 25"));
  EXPECT_EQ(RowPicture(screen_, 25), FullRow(""));
  EXPECT_EQ(CursorColumn(console_), 7);
  EXPECT_EQ(CursorRow(console_), 25);
}

TEST_F(ConsoleTest, WriteCharactersPlacesCp437ControlBytesAsGlyphs) {
  ClearScreen(console_);
  screen_.CurrentAttr = 0x30;
  MoveCursor(console_, 10, 4);
  // The length is given because the bytes include a zero, which would otherwise end the string
  // early.
  const std::string controls("\x07\x08\x0a\x0d\x09\x1a\x00\x1b", 8);
  WriteCharacters(console_, controls, Charset::Cp437, 80);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    EXPECT_EQ(screen_.At(10 + static_cast<int>(i), 4).Char, Cp437Glyph(static_cast<std::uint8_t>(controls[i]))) << i;
    EXPECT_EQ(screen_.At(10 + static_cast<int>(i), 4).Attr, 0x30) << i;
  }
  EXPECT_EQ(CursorColumn(console_), 18);
  EXPECT_EQ(CursorRow(console_), 4);
}

TEST_F(ConsoleTest, WriteCharactersWrapsAndScrollsLikeWriteText) {
  LabelRows();
  MoveCursor(console_, 79, 25);
  WriteCharacters(console_, "a\nb", Charset::Cp437, 80);
  // The picture shows the glyph of byte 10 as a question mark, so the next check looks at the cell
  // itself.
  EXPECT_EQ(RowPicture(screen_, 24), FullRow("row 25" + std::string(72, ' ') + "a?"));
  EXPECT_EQ(screen_.At(80, 24).Char, Cp437Glyph(10));
  EXPECT_EQ(RowPicture(screen_, 25), FullRow("b"));
  EXPECT_EQ(CursorColumn(console_), 2);
  EXPECT_EQ(CursorRow(console_), 25);
}

TEST_F(ConsoleTest, WriteBlanks) {
  ClearScreen(console_);
  MoveCursor(console_, 1, 1);
  WriteText(console_, "abcdef");
  MoveCursor(console_, 2, 1);
  WriteBlanks(console_, 0);
  WriteBlanks(console_, -3);
  EXPECT_EQ(CursorColumn(console_), 2);
  screen_.CurrentAttr = 0x70;
  // Columns 2 to 4 are overwritten in the new colour; e and f stay, as blanks replace cells and do
  // not shift them.
  WriteBlanks(console_, 3);
  EXPECT_EQ(RowPicture(screen_, 1), FullRow("a   ef"));
  EXPECT_EQ(screen_.At(4, 1).Attr, 0x70);
  EXPECT_EQ(CursorColumn(console_), 5);
}

TEST_F(ConsoleTest, WriteLineOnTheModel) {
  LabelRows();
  MoveCursor(console_, 30, 10);
  WriteLine(console_, "text");
  // Only columns 30 to 33 are compared, because the row also carries its label.
  EXPECT_EQ(RowPicture(screen_, 10, 30, 33), "text");
  EXPECT_EQ(CursorColumn(console_), 1);
  EXPECT_EQ(CursorRow(console_), 11);
  MoveCursor(console_, 30, 25);
  WriteLine(console_, "last");
  EXPECT_EQ(RowPicture(screen_, 24, 30, 33), "last");
  EXPECT_EQ(RowPicture(screen_, 25), FullRow(""));
  EXPECT_EQ(CursorRow(console_), 25);
}

// A resize gives the model the terminal's rows (25..255), keeps the cells of
// the rows that stay, calls the relayout in force, and the wait goes on to
// the next real key.
TEST_F(ConsoleTest, AResizeFitsTheModelAndCallsTheRelayoutInForce) {
  ClearScreen(console_);
  // Row 24 lies within the smallest model of 25 rows, so this cell must survive each resize below.
  // Writing column 80 here only wraps to row 25, without a scroll.
  MoveCursor(console_, 80, 24);
  WriteText(console_, "#");
  // Set after the # was written, so rows added by a resize can be told from cells that were kept.
  screen_.CurrentAttr = 0x12;
  int relayouts = 0;
  std::vector<int> rows_seen;
  // Noting the row count inside the callback proves that the model already has its new size when
  // the relayout runs. The captured locals are declared before the scope, so they outlive it.
  RelayoutScope scope(console_, [&] {
    ++relayouts;
    rows_seen.push_back(screen_.Rows);
  });
  // All four changes are queued ahead of the key, so a single ReadKeyPair works through them. 10
  // becomes 25 and 1000 becomes 255; both still count as a resize, since the model's rows change.
  for (int rows : {40, 30, 10, 1000}) backend_.ResizeTo(rows);
  backend_.Type("x");
  EXPECT_EQ(ReadKeyPair(console_), (KeyPair{'x', 0}));
  EXPECT_EQ(relayouts, 4);
  EXPECT_EQ(rows_seen, (std::vector<int>{40, 30, 25, 255}));
  EXPECT_EQ(console_.Resizes, 4);
  EXPECT_EQ(screen_.Cells.size(), static_cast<std::size_t>(80 * 255));
  EXPECT_EQ(screen_.At(80, 24).Char, '#');
  EXPECT_EQ(screen_.At(80, 24).Attr, 7);
  // Row 200 exists only since the last growth from 25 to 255 rows, and new rows are blank in
  // CurrentAttr.
  EXPECT_EQ(screen_.At(1, 200).Attr, 0x12);
}

// A copy of the screen comes back over what was drawn since, but not once the
// terminal has changed size; a scope's relayout gives way to the outer one.
TEST_F(ConsoleTest, ASavedScreenComesBackUnlessTheTerminalChangedSize) {
  ClearScreen(console_);
  WriteText(console_, "before");
  const SavedScreen saved = SaveScreen(console_);
  MoveCursor(console_, 1, 1);
  WriteText(console_, "after!");
  screen_.CurrentAttr = 0x34;
  EXPECT_TRUE(RestoreScreen(console_, saved));
  EXPECT_EQ(RowPicture(screen_, 1), FullRow("before"));
  EXPECT_EQ(screen_.CurrentAttr, 0x34);
  EXPECT_EQ(CursorColumn(console_), 7);

  int outer_calls = 0;
  RelayoutScope outer(console_, [&] { ++outer_calls; });
  {
    // An empty inner relayout replaces the outer one instead of adding to it, so the resize to 30
    // calls nothing. After the block the outer one is back in force, and the resize to 31 brings
    // its count to 1.
    RelayoutScope inner(console_, {});
    backend_.ResizeTo(30);
    ReadKeyPair(console_);
  }
  backend_.ResizeTo(31);
  ReadKeyPair(console_);
  EXPECT_EQ(outer_calls, 1);
  MoveCursor(console_, 1, 1);
  WriteText(console_, "after!");
  // The copy was taken at 25 rows and the terminal now has 31, so it is refused and the text drawn
  // since stays.
  EXPECT_FALSE(RestoreScreen(console_, saved));
  EXPECT_EQ(RowPicture(screen_, 1), FullRow("after!"));
}

TEST_F(ConsoleTest, KeysComeFromTheBackendWithTheModelShown) {
  backend_.Type("a");
  backend_.PressScan(Scan::F10);
  backend_.Type("b");
  ClearScreen(console_);
  WriteText(console_, "shown");
  EXPECT_EQ(ReadKeyPair(console_), (KeyPair{'a', 0}));
  EXPECT_EQ(ReadKeyPair(console_), (KeyPair{0, Scan::F10}));
  WaitKey(console_);                          // discards the b
  EXPECT_EQ(ReadKeyPair(console_), kEscKey);  // the script has run dry
  // Four reads: a, F10, the b that WaitKey discarded, and the ESC from the empty script. The
  // backend recorded one frame for each.
  EXPECT_EQ(backend_.KeysRead(), 4);
  ASSERT_EQ(backend_.Frames().size(), 4u);
  EXPECT_EQ(RowPicture(backend_.Frames()[0], 1), FullRow("shown"));
}

}  // namespace
