#include "toolkit/box.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_picture.h"
#include "support/scripted_backend.h"
#include "text/cp437.h"

namespace {

// The background and frame colours of the list (B and F in the colour pictures).
constexpr std::uint8_t kBackground = 112;
// Must differ from kBackground, or the colour pictures could not tell drawn cells from untouched
// ones.
constexpr std::uint8_t kFrame = 52;

// Every cell starts as '.' in kBackground, so a stray write shows; the box is
// drawn in kFrame with the cursor somewhere else.
class BoxTest : public ::testing::Test {
 protected:
  // Declared first because members are built in this order: console_ keeps a pointer to the
  // backend, and screen_ refers into console_.
  ScriptedBackend backend_;
  Console console_{backend_};
  Screen& screen_ = console_.Screen;

  void SetUp() override {
    // Comes before the fill, since starting the full screen resizes the model. On a repeated SetUp
    // it does nothing.
    EnsureFullScreen(console_);
    for (Cell& cell : screen_.Cells) cell = Cell{'.', kBackground};
    MoveCursor(console_, 33, 7);
    screen_.CurrentAttr = kFrame;
  }
};

std::string Dots(int n) { return std::string(static_cast<std::size_t>(n), '.'); }

TEST_F(BoxTest, InputBoxExampleCellByCell) {
  // The text has 20 characters, so its leading blank stands at 5 + (72 - 20 - 2) / 2 = 30 and its
  // trailing one at 51. That leaves 24 line cells on each side, columns 6 to 29 and 52 to 75.
  DrawBox(console_, 5, 10, 72, 3, 1, "CR-accept  ESC-abord", "");
  EXPECT_EQ(RowPicture(screen_, 10),
            Dots(4) + "+" + std::string(24, '-') + " CR-accept  ESC-abord " + std::string(24, '-') + "+" + Dots(4));
  EXPECT_EQ(RowPicture(screen_, 11), Dots(4) + "|" + Dots(70) + "|" + Dots(4));
  EXPECT_EQ(RowPicture(screen_, 12), Dots(4) + "+" + std::string(70, '-') + "+" + Dots(4));
  // The picture shows all four corners as '+', so the glyphs are checked one by one, along with
  // the cells where line and text meet.
  EXPECT_EQ(screen_.At(5, 10).Char, Cp437Glyph(218));
  EXPECT_EQ(screen_.At(6, 10).Char, Cp437Glyph(196));
  EXPECT_EQ(screen_.At(29, 10).Char, Cp437Glyph(196));
  EXPECT_EQ(screen_.At(30, 10).Char, ' ');
  EXPECT_EQ(screen_.At(51, 10).Char, ' ');
  EXPECT_EQ(screen_.At(52, 10).Char, Cp437Glyph(196));
  EXPECT_EQ(screen_.At(76, 10).Char, Cp437Glyph(191));
  EXPECT_EQ(screen_.At(5, 11).Char, Cp437Glyph(179));
  EXPECT_EQ(screen_.At(76, 11).Char, Cp437Glyph(179));
  EXPECT_EQ(screen_.At(5, 12).Char, Cp437Glyph(192));
  EXPECT_EQ(screen_.At(76, 12).Char, Cp437Glyph(217));
  // The text is written in the same attribute as the frame, so the whole border row is F; in the
  // row below only the two sides are.
  EXPECT_EQ(ColourRow(screen_, 10), std::string(4, 'B') + std::string(72, 'F') + std::string(4, 'B'));
  EXPECT_EQ(ColourRow(screen_, 11), std::string(4, 'B') + "F" + std::string(70, 'B') + "F" + std::string(4, 'B'));
  EXPECT_EQ(ColourRow(screen_, 12), std::string(4, 'B') + std::string(72, 'F') + std::string(4, 'B'));
  EXPECT_EQ(RowPicture(screen_, 9), Dots(80));
  EXPECT_EQ(RowPicture(screen_, 13), Dots(80));
}

TEST_F(BoxTest, DoubleLineListFrame) {
  const std::string help = "CR-accept  F10-new  r/R-random  s-search  ESC-abord";
  // The help text has 51 characters: (72 - 51 - 2) / 2 = 9 puts its leading blank at column 14.
  // The odd cell left over goes to the right, hence 8 line cells before the text and 9 after it.
  DrawBox(console_, 5, 2, 72, 7, 2, help, "tagfile.txt");
  EXPECT_EQ(RowPicture(screen_, 2),
            Dots(4) + "#" + std::string(8, '=') + " " + help + " " + std::string(9, '=') + "#" + Dots(4));
  for (int row = 3; row <= 7; ++row) {
    EXPECT_EQ(RowPicture(screen_, row), Dots(4) + "H" + Dots(70) + "H" + Dots(4)) << row;
  }
  // (72 - 11 - 2) div 2 = 29: the blank-framed name starts at column 34.
  EXPECT_EQ(RowPicture(screen_, 8),
            Dots(4) + "#" + std::string(28, '=') + " tagfile.txt " + std::string(29, '=') + "#" + Dots(4));
  EXPECT_EQ(screen_.At(5, 2).Char, Cp437Glyph(201));
  EXPECT_EQ(screen_.At(76, 2).Char, Cp437Glyph(187));
  EXPECT_EQ(screen_.At(5, 8).Char, Cp437Glyph(200));
  EXPECT_EQ(screen_.At(76, 8).Char, Cp437Glyph(188));
  EXPECT_EQ(screen_.At(5, 5).Char, Cp437Glyph(186));
  EXPECT_EQ(screen_.At(6, 2).Char, Cp437Glyph(205));
}

TEST_F(BoxTest, HeightTwoHasNoSides) {
  // With height 2 the loops for the sides run zero times, and the bottom border falls on the row
  // right below the top one.
  DrawBox(console_, 5, 2, 72, 2, 2, "", "");
  EXPECT_EQ(RowPicture(screen_, 1), Dots(80));
  EXPECT_EQ(RowPicture(screen_, 2), Dots(4) + "#" + std::string(70, '=') + "#" + Dots(4));
  EXPECT_EQ(RowPicture(screen_, 3), Dots(4) + "#" + std::string(70, '=') + "#" + Dots(4));
  EXPECT_EQ(RowPicture(screen_, 4), Dots(80));
  EXPECT_EQ(screen_.At(5, 3).Char, Cp437Glyph(200));
  EXPECT_EQ(screen_.At(76, 3).Char, Cp437Glyph(188));
}

TEST_F(BoxTest, TextStartColumns) {
  struct Case {
    // Without the two framing blanks, so the piece covers Length + 2 cells.
    int Length;
    int Start;  // column of the leading blank, for X = 5
  };
  const Case cases[] = {
      {51, 5 + 9}, {20, 5 + 25}, {38, 5 + 16}, {1, 5 + 34}, {2, 5 + 34}, {69, 5},  // covers the top-left corner
      {70, 5},                                                                     // covers both corners
      {71, 5},  // (72 - 73) div 2 truncates to 0, not -1
      {72, 4},     {78, 1},
  };
  for (const Case& c : cases) {
    // Wipes the box of the previous case, whose text may have reached beyond the frame.
    SetUp();
    const std::string text(static_cast<std::size_t>(c.Length), 'T');
    DrawBox(console_, 5, 10, 72, 3, 1, text, "");
    const std::string piece = " " + text + " ";
    std::string expected = Dots(4) + "+" + std::string(70, '-') + "+" + Dots(4);
    // Lays the piece over a plain border; columns count from 1 and string positions from 0.
    expected.replace(static_cast<std::size_t>(c.Start - 1), piece.size(), piece);
    expected.resize(80);
    EXPECT_EQ(RowPicture(screen_, 10), expected) << "length " << c.Length;
  }
}

TEST_F(BoxTest, LongTextStartsLeftOfXAndRunsPastTheRightCorner) {
  // A 78-character text in Width 72 starts at X - 4 and covers the row.
  const std::string text(78, 'L');
  DrawBox(console_, 5, 10, 72, 3, 1, text, "");
  EXPECT_EQ(RowPicture(screen_, 10), " " + text + " ");
  EXPECT_EQ(ColourRow(screen_, 10), std::string(80, 'F'));
  // The trailing blank fills column 80, which moves the cursor on to row 11 but writes nothing
  // there.
  EXPECT_EQ(RowPicture(screen_, 11), Dots(4) + "|" + Dots(70) + "|" + Dots(4));
}

TEST_F(BoxTest, TextStartingLeftOfColumnOneStaysInItsRow) {
  // An 80-character tagfile name under the list frame would start at column 0.
  const std::string name(80, 'N');
  DrawBox(console_, 5, 2, 72, 23, 2, "help", name);
  EXPECT_EQ(RowPicture(screen_, 2),
            Dots(4) + "#" + std::string(32, '=') + " help " + std::string(32, '=') + "#" + Dots(4));
  // The leading blank falls off the screen, and the closing one after
  // column 80 is not written on the row below.
  EXPECT_EQ(RowPicture(screen_, 24), name);
  EXPECT_EQ(RowPicture(screen_, 25), Dots(80));
  EXPECT_EQ(screen_.At(1, 25).Attr, kBackground);

  // A longer name keeps to the same two cells of the rows below.
  std::string long_name;
  for (int i = 0; i < 4000; ++i) long_name += static_cast<char>('a' + i % 26);
  DrawBox(console_, 5, 2, 72, 23, 2, "help", long_name);
  EXPECT_EQ(RowPicture(screen_, 24), long_name.substr(1960, 80));
  EXPECT_EQ(RowPicture(screen_, 25), Dots(80));
  // A name that ends on column 79 keeps its closing blank on column 80; one
  // that reaches column 80 on the screen's last row does not scroll it.
  DrawBox(console_, 5, 2, 72, 23, 2, "help", std::string(78, 'M'));
  EXPECT_EQ(RowPicture(screen_, 24), std::string(1, ' ').append(78, 'M').append(1, ' '));
  DrawBox(console_, 5, 23, 72, 3, 2, "help", std::string(79, 'K'));
  EXPECT_EQ(RowPicture(screen_, 25), std::string(1, ' ').append(79, 'K'));
  EXPECT_EQ(RowPicture(screen_, 23).substr(0, 4), Dots(4));
}

TEST_F(BoxTest, EmptyTextsLeaveTheBordersPlain) {
  // DrawBox skips an empty text altogether; otherwise its two framing blanks would open a gap in
  // the line.
  DrawBox(console_, 1, 1, 80, 3, 1, "", "");
  EXPECT_EQ(RowPicture(screen_, 1), std::string("+") + std::string(78, '-') + "+");
  EXPECT_EQ(RowPicture(screen_, 3), std::string("+") + std::string(78, '-') + "+");
}

TEST_F(BoxTest, ControlBytesInATextAreGlyphs) {
  DrawBox(console_, 5, 10, 72, 3, 1, "", std::string("a\nb\rc\bd", 7));
  // The leading blank stands at 5 + (72 - 7 - 2) / 2 = 36, which puts the three control bytes in
  // columns 38, 40 and 42. The picture shows each as '?', so their glyphs are checked separately.
  EXPECT_EQ(RowPicture(screen_, 12, 35, 45), "- a?b?c?d -");
  EXPECT_EQ(screen_.At(38, 12).Char, Cp437Glyph('\n'));
  EXPECT_EQ(screen_.At(40, 12).Char, Cp437Glyph('\r'));
  EXPECT_EQ(screen_.At(42, 12).Char, Cp437Glyph('\b'));
  // A line feed that was acted on would have carried the rest of the text into this row.
  EXPECT_EQ(RowPicture(screen_, 13), Dots(80));
}

TEST_F(BoxTest, CursorAndCurrentAttrUnchanged) {
  struct Case {
    int X, Y, Width, Height, Style;
    std::string Top, Bottom;
  };
  // The fourth box has both texts passing column 80: the top one starts at 10 + (72 - 80) / 2 = 6,
  // so only 74 of its 78 characters fit before the cursor wraps. The saved position has to undo
  // that too.
  const Case cases[] = {
      {5, 10, 72, 3, 1, "CR-accept  ESC-abord", ""},
      {5, 2, 72, 23, 2, "help", "name"},
      {1, 1, 80, 25, 2, "", ""},
      {10, 10, 72, 3, 1, std::string(78, 'x'), std::string(80, 'y')},
      {5, 2, 72, 2, 2, "", "tagfile.txt"},
  };
  for (const Case& c : cases) {
    SetUp();
    DrawBox(console_, c.X, c.Y, c.Width, c.Height, c.Style, c.Top, c.Bottom);
    EXPECT_EQ(CursorColumn(console_), 33);
    EXPECT_EQ(CursorRow(console_), 7);
    EXPECT_EQ(screen_.CurrentAttr, kFrame);
  }
}

}  // namespace
