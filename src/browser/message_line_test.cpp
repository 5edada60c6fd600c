#include "browser/message_line.h"

#include "browser/browser_screen.h"
#include "support/browser_test.h"
#include "support/screen_picture.h"

namespace {

using MessageLineTest = BrowserTest;

TEST_F(MessageLineTest, ShowErrorCentresTheMessageOnTheMarkedRowAndPutsTheRowsBack) {
  WriteTagfile("tagfile.txt", NumberedTaglines(10));
  BrowserState state;
  ASSERT_TRUE(OpenTagfile(state, "tagfile.txt"));
  state.VisibleRows = 10;
  state.Current = 4;
  state.TopIndex = 2;
  DrawRows(run_, state);
  backend_.Type("x");

  ShowError(run_, state, "Can't find this tagfile");

  ASSERT_EQ(backend_.Frames().size(), 1u);
  const Screen& shown = backend_.Frames().back();
  EXPECT_EQ(RowPicture(shown, 5, 6, 75),
            std::string(19, ' ') + ">>> Can't find this tagfile <<<" + std::string(20, ' '));
  for (int col = 6; col <= 75; ++col) EXPECT_EQ(shown.At(col, 5).Attr, 78) << col;
  EXPECT_EQ(RowPicture(shown, 4, 6, 14), "Tagline 3");

  EXPECT_EQ(RowPicture(Shown(), 5, 6, 14), "Tagline 4");
  EXPECT_EQ(Shown().At(6, 5).Attr, 96);
  EXPECT_EQ(Shown().CurrentAttr, 48);

  backend_.Type("x");
  ShowError(run_, state, "Too many nested tagfiles");
  EXPECT_EQ(RowPicture(backend_.Frames().back(), 5, 6, 75),
            std::string(19, ' ') + ">>> Too many nested tagfiles <<<" + std::string(19, ' '));
}

// A text as wide as the row fills it, uncut; a wider one does not compile
// (tests/compile).
TEST_F(MessageLineTest, ATextAsWideAsTheRowFillsIt) {
  WriteTagfile("tagfile.txt", NumberedTaglines(3));
  BrowserState state;
  ASSERT_TRUE(OpenTagfile(state, "tagfile.txt"));
  state.VisibleRows = 3;
  static constexpr MessageText kFull = "<-------------------------------------------------------------------->";
  static_assert(kFull.View().size() == kListWidth);
  ShowMessageLine(run_, state, kFull);
  // Columns 5 and 76 stay as they were: exactly the row's 70 cells.
  EXPECT_EQ(RowPicture(backend_.Frames().back(), 3, 5, 76), " " + std::string(kFull.View()) + " ");
  EXPECT_EQ(ColourRow(backend_.Frames().back(), 3, 6, 75), std::string(70, 'E'));
}

// An empty list has no row to mark: the frame grows by one row for the
// message, and shrinks again after the key, giving back what was beneath.
TEST_F(MessageLineTest, OnAnEmptyListTheFrameHoldsTheMessageForAKey) {
  WriteTagfile("tagfile.txt", NumberedTaglines(5));
  BrowserState outer;
  ASSERT_TRUE(OpenTagfile(outer, "tagfile.txt"));
  outer.VisibleRows = 5;
  DrawFrame(run_, outer);
  DrawRows(run_, outer);

  WriteBytes("empty.txt", "");
  BrowserState state;
  state.TagfileName = "empty.txt";
  ASSERT_TRUE(OpenTagfile(state, "empty.txt"));
  ASSERT_EQ(state.Count, 0);
  DrawFrame(run_, state);
  DrawRows(run_, state);
  const Screen before = Shown();
  ShowError(run_, state, "Can't find this tagfile");

  ASSERT_EQ(backend_.Frames().size(), 1u);
  const Screen& shown = backend_.Frames().back();
  EXPECT_EQ(RowPicture(shown, 2), RowPicture(before, 2));
  EXPECT_EQ(RowPicture(shown, 3, 5, 76),
            "H" + std::string(19, ' ') + ">>> Can't find this tagfile <<<" + std::string(20, ' ') + "H");
  EXPECT_EQ(ColourRow(shown, 3, 6, 75), std::string(70, 'E'));
  EXPECT_EQ(RowPicture(shown, 4, 5, 76), RowPicture(before, 3, 5, 76));  // the bottom border, a row lower
  EXPECT_EQ(RowPicture(shown, 5), RowPicture(before, 5));

  // Afterwards the screen is as it was: a frame of two borders over the
  // outer list's rows.
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(RowPicture(Shown(), row), RowPicture(before, row)) << row;
    EXPECT_EQ(ColourRow(Shown(), row), ColourRow(before, row)) << row;
  }
  EXPECT_EQ(Shown().CurrentAttr, 48);
}

}  // namespace
