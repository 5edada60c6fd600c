#include "browser/browser_screen.h"

#include "config/settings.h"
#include "support/browser_test.h"
#include "support/screen_picture.h"
#include "support/window_picture.h"
#include "text/cp437.h"

namespace {

class BrowserScreenTest : public BrowserTest {
 protected:
  BrowserScreenTest() {
    // A shadow colour of its own, so that the pictures tell it from the background.
    Set(kColorShadow, "8");
  }

  static std::string ListRow(std::string_view text) {
    std::string row = "    H" + std::string(text);
    row.resize(75, ' ');
    return row + "H@   ";
  }
};

TEST_F(BrowserScreenTest, TheWindowOnAScreenOf80By25) {
  WriteTagfile("tagfile.txt", NumberedTaglines(30));
  BrowserState state;
  Browse(state, "tagfile.txt");

  ASSERT_EQ(Shown().Rows, 25);
  const std::vector<std::string> picture = WindowPicture("tagfile.txt");
  const std::vector<std::string> colours = WindowColours();
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(RowPicture(Shown(), row), picture[row - 1]) << "row " << row;
    EXPECT_EQ(ColourRow(Shown(), row), colours[row - 1]) << "row " << row;
  }
  // The exact glyphs behind the look-alikes.
  EXPECT_EQ(Shown().At(5, 2).Char, Cp437Glyph(201));
  EXPECT_EQ(Shown().At(6, 2).Char, Cp437Glyph(205));
  EXPECT_EQ(Shown().At(76, 2).Char, Cp437Glyph(187));
  EXPECT_EQ(Shown().At(5, 3).Char, Cp437Glyph(186));
  EXPECT_EQ(Shown().At(5, 24).Char, Cp437Glyph(200));
  EXPECT_EQ(Shown().At(76, 24).Char, Cp437Glyph(188));
  EXPECT_EQ(Shown().At(77, 3).Char, Cp437Glyph(219));
  EXPECT_EQ(Shown().At(6, 25).Char, Cp437Glyph(223));
}

TEST_F(BrowserScreenTest, AShortListHasAShortFrameAndTheFullShadow) {
  WriteTagfile("tagfile.txt", NumberedTaglines(5));
  BrowserState state;
  Browse(state, "tagfile.txt");

  EXPECT_EQ(RowPicture(Shown(), 2, 5, 6), "#=");
  for (int row = 3; row <= 7; ++row)
    EXPECT_EQ(RowPicture(Shown(), row), ListRow("Tagline " + std::to_string(row - 2))) << "row " << row;
  EXPECT_EQ(RowPicture(Shown(), 8), "    #============================ tagfile.txt =============================#@   ");
  for (int row = 9; row <= 24; ++row) {
    EXPECT_EQ(RowPicture(Shown(), row), std::string(76, ' ') + "@   ") << "row " << row;
    EXPECT_EQ(ColourRow(Shown(), row), std::string(76, 'B') + "SBBB") << "row " << row;
  }
  EXPECT_EQ(RowPicture(Shown(), 25, 6, 77), std::string(72, '^'));
}

// Column 77 and the row below the window as a shadow for a window of
// `height` rows draws them: '@' from row 3 to 3 + height, '^' along the row
// below, and the background (not the shadow colour) everywhere else there.
::testing::AssertionResult ShowsShadowFor(const Screen& shown, int height) {
  auto failure = ::testing::AssertionFailure();
  bool failed = false;
  for (int row = 1; row <= shown.Rows; ++row) {
    const bool beside = row >= 3 && row <= 3 + height;
    const bool below = row == 4 + height;
    const std::string glyph = RowPicture(shown, row, 77, 77);
    const std::string colour = ColourRow(shown, row).substr(76, 1);
    if (glyph != (beside  ? "@"
                  : below ? "^"
                          : " ") ||
        colour != (beside || below ? "S" : "B") || (below && RowPicture(shown, row, 6, 77) != std::string(72, '^'))) {
      failure << "\nrow " << row << ": |" << RowPicture(shown, row) << "| " << ColourRow(shown, row);
      failed = true;
    }
  }
  return failed ? failure : ::testing::AssertionSuccess();
}

// With AUTO the window holds as many rows as the list (at most the
// terminal's rows - 4, at least one), and its shadow outlines its frame; a
// fixed Screenlines keeps the full-height shadow.
TEST_F(BrowserScreenTest, WithAutoTheShadowOutlinesTheFrameOfAShortList) {
  struct Case {
    const char* Screenlines;
    int Taglines;
    int Height;
  };
  const Case cases[] = {{"AUTO", 5, 5}, {"auto", 36, 36}, {"AUTO", 100, 36}, {"AUTO", 0, 1}, {"40", 5, 36}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Screenlines) + ", " + std::to_string(c.Taglines) + " taglines");
    WriteTagfile("tagfile.txt", NumberedTaglines(c.Taglines));
    ScriptedBackend fresh_backend({}, 40);
    ::Run fresh(fresh_backend);
    UseBuiltInSettings(fresh);
    SetSetting(fresh, kScreenlines, c.Screenlines);
    SetSetting(fresh, kColorShadow, "8");
    fresh.NestingDepth = 1;
    BrowserState state;
    SetTagfile(state, "tagfile.txt");
    BrowseTagfile(fresh, state, tagging_.Nested);
    EXPECT_EQ(state.WinHeight, c.Height);
    EXPECT_EQ(state.VisibleRows, std::min(c.Height, c.Taglines));
    EXPECT_TRUE(ShowsShadowFor(fresh.Console.Screen, c.Height));
  }
}

// With AUTO a nested level's window has its own shadow, the old one's cells
// in the background colour again, and back in the outer list the outer
// shadow is as it was; a tagline added with F10 grows the window and its
// shadow.
TEST_F(BrowserScreenTest, WithAutoTheShadowFollowsTheWindowIntoANestedLevelAndBack) {
  Set(kScreenlines, "AUTO");
  WriteTagfile("long.txt", NumberedTaglines(8));
  WriteTagfile("short.txt", {"short 1", "short 2"});
  WriteTagfile("outer.txt", {"outer 1", "...[long.txt]", "...[short.txt]", "outer 4", "outer 5"});
  PressScan(Scan::Down);
  backend_.Type("\r\x1b");  // into long.txt and back
  PressScan(Scan::Down);
  backend_.Type("\r\x1b");  // into short.txt and back
  PressScan(Scan::F10);
  backend_.Type("...[short.txt] typed");
  PressScan(Scan::F10);  // stored as the 6th tagline, and opened
  backend_.Type("\x1b\x1b");
  BrowserState state;
  EXPECT_EQ(Browse(state, "outer.txt"), "");
  const std::vector<Screen>& frames = backend_.Frames();
  ASSERT_EQ(frames.size(), 30u);

  EXPECT_TRUE(ShowsShadowFor(frames[0], 5));
  EXPECT_TRUE(ShowsShadowFor(frames[2], 8)) << "in long.txt";
  EXPECT_TRUE(ShowsShadowFor(frames[3], 5)) << "back";
  EXPECT_EQ(RowPicture(frames[3], 12), std::string(80, ' '));
  EXPECT_TRUE(ShowsShadowFor(frames[5], 2)) << "in short.txt";
  // The short window's shadow falls over the outer rows below it.
  EXPECT_EQ(RowPicture(frames[5], 6, 5, 12), "H^^^^^^^");
  EXPECT_EQ(RowPicture(frames[5], 7, 5, 12), "Houter 5");
  EXPECT_TRUE(ShowsShadowFor(frames[6], 5)) << "back";
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(RowPicture(frames[6], row), RowPicture(frames[4], row)) << "row " << row;
    EXPECT_EQ(ColourRow(frames[6], row), ColourRow(frames[4], row)) << "row " << row;
  }
  EXPECT_TRUE(ShowsShadowFor(frames[28], 2)) << "in short.txt after F10";
  EXPECT_TRUE(ShowsShadowFor(frames[29], 6)) << "back, one tagline longer";
  EXPECT_EQ(RowPicture(frames[29], 8, 6, 25), "...[short.txt] typed");
}

TEST_F(BrowserScreenTest, AnEmptyListIsAFrameOfTwoBorders) {
  WriteBytes("tagfile.txt", "\r\n\r\n");
  BrowserState state;
  EXPECT_EQ(Browse(state, "tagfile.txt"), "");
  EXPECT_EQ(state.Count, 0);
  EXPECT_EQ(RowPicture(Shown(), 2, 5, 6), "#=");
  EXPECT_EQ(RowPicture(Shown(), 3), "    #============================ tagfile.txt =============================#@   ");
  EXPECT_EQ(RowPicture(Shown(), 4), std::string(76, ' ') + "@   ");
}

// Control bytes of a tagline are glyphs: they neither move the cursor nor
// shorten the row, and no escape sequence can come of them.
TEST_F(BrowserScreenTest, ControlBytesOfATaglineAreShownAsGlyphs) {
  const std::string tricky =
      "a\x1b[2Jb\x0c"
      "c\x07"
      "d\x08"
      "e";
  WriteTagfile("tagfile.txt", {"\x1b[31mred", tricky});
  BrowserState state;
  PressScan(Scan::Down);
  Browse(state, "tagfile.txt");

  EXPECT_EQ(RowPicture(Shown(), 3), ListRow("?[31mred"));
  EXPECT_EQ(RowPicture(Shown(), 4), ListRow("a?[2Jb?c?d?e"));
  for (std::size_t i = 0; i < tricky.size(); ++i)
    EXPECT_EQ(Shown().At(6 + static_cast<int>(i), 4).Char, Cp437Glyph(static_cast<std::uint8_t>(tricky[i]))) << i;
  EXPECT_EQ(ColourRow(Shown(), 4), "BBBBFMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMFSBBB");
  EXPECT_EQ(RowPicture(Shown(), 5, 5, 6), "#=");
}

TEST_F(BrowserScreenTest, ATaglineOf70FillsItsRowExactly) {
  const std::string full(70, 'w');
  WriteTagfile("tagfile.txt", {full, "short"});
  BrowserState state;
  Browse(state, "tagfile.txt");
  EXPECT_EQ(RowPicture(Shown(), 3), ListRow(full));
  EXPECT_EQ(RowPicture(Shown(), 4), ListRow("short"));
}

// What a row of the model shows, a character a cell: the right half of a
// two-cell character as '>', U+FFFD as '!'.
std::u32string RowCharacters(const Screen& screen, int row, int from, int to) {
  std::u32string shown;
  for (int col = from; col <= to; ++col) {
    const char32_t c = screen.At(col, row).Char;
    shown += c == Cell::kWideRight ? U'>' : c == U'\uFFFD' ? U'!' : c;
  }
  return shown;
}

TEST_F(BrowserScreenTest, AUtf8TagfileShowsCharactersInCells) {
  // Accents, a dash, curly quotes, a wide character, a bidi override and a
  // zero-width space; a second line of 70 wide characters.
  std::string wide_line;
  for (int i = 0; i < 70; ++i) wide_line += "\xE4\xB8\xAD";  // 中
  WriteBytes("tagfile.txt",
             "Gr\xC3\xBC\xC3\x9F"
             "e \xE2\x80\x94 \xE2\x80\x9Cna\xC3\xAFve\xE2\x80\x9D "
             "\xE4\xB8\xAD\xE2\x80\xAEx\xE2\x80\x8B!\r\n" +
                 wide_line + "\r\n");
  BrowserState state;
  Browse(state, "tagfile.txt");
  EXPECT_EQ(state.ListCharset, Charset::Utf8);
  EXPECT_EQ(RowCharacters(Shown(), 3, 6, 27), U"Grüße — “naïve” 中>!x!!");
  EXPECT_EQ(RowCharacters(Shown(), 3, 28, 75), std::u32string(48, U' '));
  // 70 characters of two cells: the first 35 fill the row's 70 cells exactly.
  std::u32string wide_row;
  for (int i = 0; i < 35; ++i) wide_row += U"中>";
  EXPECT_EQ(RowCharacters(Shown(), 4, 6, 75), wide_row);
  EXPECT_EQ(RowPicture(Shown(), 4, 76, 76), "H");
}

TEST_F(BrowserScreenTest, AColourNumberKeepsItsLowByte) {
  const std::pair<const char*, int> cases[] = {
      {"48", 48}, {"255", 255}, {"256", 0}, {"300", 44}, {"-1", 255}, {"$4E", 78}, {"blue", 0}, {"", 0},
  };
  for (const auto& [text, attr] : cases) {
    SCOPED_TRACE(text);
    Set(kColorError, text);
    EXPECT_EQ(run_.Settings.ColorError, attr);
  }
}

TEST_F(BrowserScreenTest, ColoursOfTheSettingsAreTheColoursDrawn) {
  Set(kColorText, "30");
  Set(kColorMarker, "-1");  // the low byte: 255
  Set(kColorFrame, "x");    // not a number: black on black
  WriteTagfile("tagfile.txt", NumberedTaglines(3));
  BrowserState state;
  Browse(state, "tagfile.txt");
  EXPECT_EQ(Shown().At(6, 3).Attr, 255);
  EXPECT_EQ(Shown().At(6, 4).Attr, 30);
  EXPECT_EQ(Shown().At(5, 2).Attr, 0);
}

// The window is sized for Screenlines, or for the terminal's rows with AUTO,
// never for more rows than the terminal has, and within 5..255.
TEST_F(BrowserScreenTest, TheWindowFitsScreenlinesAndTheTerminal) {
  struct Case {
    const char* Screenlines;
    int TerminalRows;
    int RowsOfModel;
    int FrameBottom;
    int ShadowRow;
  };
  const Case cases[] =
      {
          {"0", 25, 25, 4, 5},     // 5: one visible row
          {"lots", 25, 25, 4, 5},  // not a number reads as 0
          {"-40", 25, 25, 4, 5},        {"5", 25, 25, 4, 5},
          {"50", 25, 25, 24, 25},  // more than the terminal has: the terminal's rows
          {"25", 20, 25, 19, 20},  // the model keeps 25 rows, the window 20
          {"40", 60, 60, 39, 40},       {"auto", 40, 40, 39, 40},
          {"AUTO", 20, 25, 19, 20},     {"1000", 300, 255, 254, 255},
          {"AUTO", 300, 255, 254, 255},
      };
  WriteTagfile("tagfile.txt", NumberedTaglines(920));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Screenlines) + " on " + std::to_string(c.TerminalRows) + " rows");
    ScriptedBackend fresh_backend({}, c.TerminalRows);
    ::Run fresh(fresh_backend);
    UseBuiltInSettings(fresh);
    SetSetting(fresh, kScreenlines, c.Screenlines);
    fresh.NestingDepth = 1;
    BrowserState state;
    SetTagfile(state, "tagfile.txt");
    fresh_backend.PressScan(Scan::End);
    BrowseTagfile(fresh, state, tagging_.Nested);
    const Screen& shown = fresh.Console.Screen;
    ASSERT_EQ(shown.Rows, c.RowsOfModel);
    EXPECT_EQ(state.VisibleRows, c.FrameBottom - 3);
    EXPECT_EQ(shown.At(5, c.FrameBottom).Char, Cp437Glyph(200));
    EXPECT_EQ(shown.At(77, c.ShadowRow - 1).Char, Cp437Glyph(219));
    EXPECT_EQ(RowPicture(shown, c.ShadowRow, 6, 77), std::string(72, '^'));
    // End marks the last tagline on the last visible row.
    EXPECT_EQ(RowPicture(shown, c.FrameBottom - 1, 6, 16), "Tagline 920");
  }
}

}  // namespace
