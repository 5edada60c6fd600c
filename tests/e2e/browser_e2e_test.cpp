// The tagline browser on the real binary, in a pseudo-terminal read back
// through a terminal emulator: the window as the user sees it, the keys as an
// xterm sends them, and the message file as the mail reader finds it after.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pty_session.h"
#include "screen_picture.h"
#include "support/scratch_folder.h"
#include "support/taglines.h"
#include "support/window_picture.h"

namespace {

using namespace std::chrono_literals;

// Ends with a line end, so an added tagline starts its own line and the tests can expect this text
// followed directly by "... *tagline*", which has no line end after it.
constexpr std::string_view kMessage = "Hello all,\r\n\r\nsee you on Thursday.\r\n";

// Gives each test a folder with a configuration and a message. A test writes its tagfile, and its
// own version of the other two where needed, before Start, because the program reads them while it
// runs; it then waits for the screen, sends keys, waits for the exit and only then reads the
// message back.
class BrowserE2eTest : public ::testing::Test {
 protected:
  BrowserE2eTest() {
    dir_.Write("kelmo.cfg", "ColorShadow = 8\r\n");
    dir_.Write("MSG.TMP", kMessage);
  }

  std::unique_ptr<PtySession> Start(std::vector<std::pair<std::string, std::string>> env = {},
                                    std::string binary = KelmoBinary()) {
    PtyOptions options;
    options.Argv = {std::move(binary), "MSG.TMP"};
    // The program runs inside the scratch folder, so the bare name MSG.TMP and the tagfile are
    // found there.
    options.Dir = dir_.Path();
    options.Env = std::move(env);
    return std::make_unique<PtySession>(std::move(options));
  }

  // Waits for a window whose bottom border names `tagfile` on `row`, and
  // then for the rest of that frame.
  static bool WaitForWindow(PtySession& s, int bottom_row, std::string_view tagfile) {
    // The blanks on both sides keep the name from matching as the tail or the beginning of a
    // longer one.
    const std::string name = std::string(" ").append(tagfile).append(" ");
    return s.WaitUntil([&] {
      // The corner in column 5 must be on the same row as the name. The list starts on row 3, so n
      // taglines put the border on row 3 + n: 5 give row 8. At most 21 rows are shown, so a longer
      // list has it on row 24.
      return RowPicture(s, bottom_row, 5, 5) == "#" && RowPicture(s, bottom_row).find(name) != std::string::npos;
    }) && s.WaitStill();
  }

  // The screen row of the marker (column 6 in the marker's colour), 0 for none.
  static int MarkedRow(const PtySession& s) {
    for (int row = 3; row <= s.Rows(); ++row)
      if (ColourRow(s, row, 6, 6) == "M") return row;
    return 0;
  }

  // Compares only as many cells as the text has bytes, so it suits ASCII text, and whatever
  // follows on the row is ignored.
  static bool Shows(const PtySession& s, int row, std::string_view text) {
    return RowPicture(s, row, 6, 5 + static_cast<int>(text.size())) == text;
  }

  ScratchFolder dir_;
};

TEST_F(BrowserE2eTest, TheWindowOnAnEightyByTwentyFiveTerminal) {
  dir_.Write("tagfile.txt", TagfileBytes(NumberedTaglines(30)));
  auto s = Start();
  ASSERT_TRUE(WaitForWindow(*s, 24, "tagfile.txt"));

  const std::vector<std::string> picture = WindowPicture("tagfile.txt");
  const std::vector<std::string> colours = WindowColours();
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(RowPicture(*s, row), picture[row - 1]) << "row " << row;
    EXPECT_EQ(ColourRow(*s, row), colours[row - 1]) << "row " << row;
  }
  EXPECT_FALSE(s->Cursor().Visible);

  s->SendKey("Esc");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), kMessage);
}

TEST_F(BrowserE2eTest, TheKeysMoveTheMarkerThroughAHundredTaglines) {
  dir_.Write("tagfile.txt", TagfileBytes(NumberedTaglines(100)));
  auto s = Start();
  ASSERT_TRUE(WaitForWindow(*s, 24, "tagfile.txt"));
  struct Step {
    const char* Key;
    int Times;
    int FirstShown;
    int Marked;
  };
  const Step steps[] = {
      {"End", 1, 80, 100}, {"Home", 1, 1, 1}, {"Down", 20, 1, 21},  {"Down", 1, 2, 22},   {"PgDn", 1, 22, 42},
      {"PgUp", 1, 22, 22}, {"Up", 1, 21, 21}, {"PgDn", 5, 80, 100}, {"Down", 1, 80, 100},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.Key) + " x" + std::to_string(step.Times));
    for (int i = 0; i < step.Times; ++i) s->SendKey(step.Key);
    const int marked_row = 3 + step.Marked - step.FirstShown;
    EXPECT_TRUE(s->WaitUntil([&] {
      return Shows(*s, 3, "Tagline " + std::to_string(step.FirstShown) + " ") && MarkedRow(*s) == marked_row &&
             Shows(*s, marked_row, "Tagline " + std::to_string(step.Marked) + " ");
    })) << s->ScreenText();
  }
  s->SendKey("Enter");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), std::string(kMessage) + "... *Tagline 100*");
}

TEST_F(BrowserE2eTest, AShortListKeepsTheMarkerWithinIt) {
  dir_.Write("tagfile.txt", TagfileBytes(NumberedTaglines(5)));
  auto s = Start();
  ASSERT_TRUE(WaitForWindow(*s, 8, "tagfile.txt"));
  EXPECT_EQ(RowPicture(*s, 25, 6, 77), std::string(72, '^'));
  EXPECT_EQ(RowPicture(*s, 24, 77, 77), "@");
  const std::pair<const char*, int> steps[] = {{"Up", 1}, {"PgDn", 5}, {"PgDn", 5}, {"Down", 5}, {"PgUp", 1}};
  for (const auto& [key, marked] : steps) {
    SCOPED_TRACE(key);
    s->SendKey(key);
    EXPECT_TRUE(s->WaitUntil([&, marked = marked] { return MarkedRow(*s) == 2 + marked; }));
  }
  s->SendKey("Enter");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), std::string(kMessage) + "... *Tagline 1*");
}

TEST_F(BrowserE2eTest, CrWritesExactlyOneTaglineLine) {
  dir_.Write("tagfile.txt", "Never trust a smiling cat\r\nBack in five minutes (maybe)\r\n");
  dir_.Write("kelmo.cfg", "MarkSign = +\r\n");
  auto s = Start();
  ASSERT_TRUE(WaitForWindow(*s, 5, "tagfile.txt"));
  s->SendKey("Down");
  s->SendKey("Enter");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), std::string(kMessage) + "... +Back in five minutes (maybe).+");
}

TEST_F(BrowserE2eTest, EscLeavesTheMessageByteForByte) {
  const std::string message = "Odd bytes \x1a kept\r\nno line end at the end";
  dir_.Write("MSG.TMP", message);
  dir_.Write("tagfile.txt", TagfileBytes(NumberedTaglines(3)));
  auto s = Start();
  ASSERT_TRUE(WaitForWindow(*s, 6, "tagfile.txt"));
  s->SendKey("Down");
  s->SendKey("Esc");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), message);
}

TEST_F(BrowserE2eTest, AMissingTagfileShowsItsFailureScreen) {
  auto s = Start();
  // The screen's last row to come, so that the rows above it are all there.
  ASSERT_TRUE(s->WaitForText("kelmo --init writes a starter one")) << s->ScreenText();
  EXPECT_EQ(s->RowText(12), std::string(24, ' ') + "KELMO: Tagfile not found");
  EXPECT_EQ(s->RowText(13), std::string(24, ' ') + "tagfile.txt");
  EXPECT_EQ(s->RowText(14), std::string(24, ' ') + "kelmo --init writes a starter one");
  for (int row = 1; row <= 25; ++row) {
    if (row < 12 || row > 14) {
      EXPECT_EQ(s->RowText(row), "") << "row " << row;
    }
  }
  s->SendKey("Down");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), kMessage);
}

TEST_F(BrowserE2eTest, WithoutMemoryForTheListTheFailureScreenIsShown) {
  dir_.Write("tagfile.txt", TagfileBytes(NumberedTaglines(3)));
  // The loader splits LD_PRELOAD at spaces, which the build folder's path may
  // hold: the library is preloaded through a link beside the message.
  std::filesystem::create_symlink(KELMO_REFUSE_LIST_BLOCK, dir_.Path() / "refuse_list_block.so");
  // A sanitizer's runtime wants to come first among the loaded libraries; the
  // preloaded one does not get in its way.
  auto s =
      Start({{"LD_PRELOAD", "./refuse_list_block.so"}, {"ASAN_OPTIONS", "detect_leaks=1:verify_asan_link_order=0"}},
            KELMO_SHARED_RUNTIME);
  ASSERT_TRUE(s->WaitForText("KELMO: Not enough memory")) << s->ScreenText();
  EXPECT_EQ(s->RowText(12), std::string(24, ' ') + "KELMO: Not enough memory");
  EXPECT_EQ(s->ScreenText().find("Tagline"), std::string::npos);
  s->Send("x");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), kMessage);
}

TEST_F(BrowserE2eTest, ControlBytesOfATaglineNeverReachTheTerminal) {
  dir_.Write("tagfile.txt", std::string("\x1b[2J\x1b[31mred\x07\x08\x0cX\r\n") + "plain\r\n");
  auto s = Start();
  ASSERT_TRUE(WaitForWindow(*s, 5, "tagfile.txt"));
  EXPECT_EQ(RowPicture(*s, 3), "    H?[2J?[31mred???X" + std::string(54, ' ') + "H@   ");
  EXPECT_EQ(s->Cell(6, 3).Glyph, "←");
  EXPECT_EQ(s->Cell(18, 3).Glyph, "•");
  EXPECT_EQ(s->Cell(19, 3).Glyph, "◘");
  EXPECT_EQ(s->Cell(20, 3).Glyph, "♀");
  EXPECT_EQ(ColourRow(*s, 3), "BBBBF" + std::string(70, 'M') + "FSBBB");
  EXPECT_EQ(RowPicture(*s, 4), "    Hplain" + std::string(65, ' ') + "H@   ");
  s->SendKey("Enter");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
}

// A UTF-8 tagfile shows its characters: accents, a dash, curly quotes, and a
// wide character in two cells. A bidirectional control shows as U+FFFD, so it
// cannot reorder the row, which stays 70 cells. Outside a UTF-8 locale the
// row shows ASCII look-alikes, one cell each. The tagline reaches UTF-8 mail
// as it is.
TEST_F(BrowserE2eTest, AUtf8TagfileShowsItsCharacters) {
  const std::string tagline = "Grüße, naïve café — “quotes” 中 x\u202Ey";
  // The padding depends on the locale: the UTF-8 row fills 35 cells, as 中 takes two, while the
  // ASCII row fills 34, with one '?' in its place.
  const struct {
    const char* Locale;
    std::string Row;
  } cases[] = {
      {"C.UTF-8", "    ║Grüße, naïve café — “quotes” 中 x\uFFFDy" + std::string(70 - 35, ' ') + "║█"},
      {"C", "    |Gruse, naive cafe ? ?quotes? ? x?y" + std::string(70 - 34, ' ') + "|#"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Locale);
    dir_.Write("tagfile.txt", tagline + "\nplain\n");
    dir_.Write("MSG.TMP", "Grüße\n");
    auto s = Start({{"LC_ALL", c.Locale}});
    // The frame characters differ between the locales, so the second tagline on row 4 is the sign
    // that the window is up.
    ASSERT_TRUE(s->WaitUntil([&] { return s->RowText(4).find("plain") != std::string::npos; }) && s->WaitStill())
        << s->ScreenText();
    EXPECT_EQ(s->RowText(3), c.Row);
    // The marker spans the row; the right half of 中 has no colour of its own.
    std::string marked;
    for (int col = 6; col <= 75; ++col)
      if (s->Cell(col, 3).CodePoint != static_cast<char32_t>(-1)) marked += ColourRow(*s, 3, col, col);
    // The loop skips the second cell of 中, so 70 columns yield 69 colours; in the C locale, where
    // it is a single '?', they yield 70.
    EXPECT_EQ(marked, std::string(c.Row.find("中") == std::string::npos ? 70 : 69, 'M'));
    s->SendKey("Enter");
    EXPECT_TRUE(s->WaitExit().ExitedWith(0));
    // The look-alikes are for the screen only: in both locales the message gets the original
    // bytes, the bidirectional control included.
    EXPECT_EQ(dir_.Read("MSG.TMP"), "Grüße\n... *" + tagline + "*");
  }
}

TEST_F(BrowserE2eTest, RandomPickNeverChoosesADotsLine) {
  std::string lines;
  for (int i = 1; i <= 10; ++i) lines += "...[nowhere" + std::to_string(i) + ".txt]\r\n";
  lines += "plain one\r\nplain two\r\n";
  dir_.Write("tagfile.txt", lines);
  for (int round = 0; round < 5; ++round) {
    dir_.Write("MSG.TMP", kMessage);
    auto s = Start();
    ASSERT_TRUE(WaitForWindow(*s, 15, "tagfile.txt"));
    s->Send("r");
    EXPECT_TRUE(s->WaitExit().ExitedWith(0));
    const std::string tagged = dir_.Read("MSG.TMP");
    EXPECT_TRUE(tagged == std::string(kMessage) + "... *plain one*" ||
                tagged == std::string(kMessage) + "... *plain two*")
        << tagged;
  }
}

TEST_F(BrowserE2eTest, ShuffleTagsWithoutEnteringTheFullScreen) {
  // tagfile.txt does not match the pattern, so "own tagline" must not turn up, and neither may the
  // dots line that opens one.tag.
  dir_.Write("kelmo.cfg", "Shuffle = yes\r\nShuffleFiles = *.tag\r\n");
  dir_.Write("tagfile.txt", "own tagline\r\n");
  dir_.Write("one.tag", "...[tagfile.txt]\r\nshuffled one\r\n");
  dir_.Write("two.tag", "shuffled two\r\n");
  auto s = Start();
  // No key is sent: the program has to tag the message and end by itself.
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  const std::string tagged = dir_.Read("MSG.TMP");
  EXPECT_TRUE(tagged == std::string(kMessage) + "... *shuffled one*" ||
              tagged == std::string(kMessage) + "... *shuffled two*")
      << tagged;
  EXPECT_FALSE(s->AltScreen());
  // AltScreen only tells the state at the end; searching the raw output also catches a switch to
  // the alternate screen that was undone before the exit.
  for (const char* alternate : {"\x1b[?1049h", "\x1b[?1047h", "\x1b[?47h"})
    EXPECT_EQ(s->Output().find(alternate), std::string::npos);
  EXPECT_EQ(s->ScreenText().find_first_not_of(" \n"), std::string::npos) << s->ScreenText();
}

// Adds a tagfile whose second line leads to another one. Three outer taglines put that border on
// row 6 and two inner ones on row 5, so the waits can tell the windows apart by row as well as by
// name.
class NestedE2eTest : public BrowserE2eTest {
 protected:
  NestedE2eTest() {
    dir_.Write("tagfile.txt", "outer one\r\n...[inner.txt] more sayings\r\nouter three\r\n");
    dir_.Write("inner.txt", "inner one\r\ninner two\r\n");
  }
};

TEST_F(NestedE2eTest, OpenedLeftWithEscAndChosenFrom) {
  auto s = Start();
  ASSERT_TRUE(WaitForWindow(*s, 6, "tagfile.txt"));
  s->SendKey("Down");
  s->SendKey("Enter");
  // The nested window over the outer one, same left edge and top, on the same screen.
  ASSERT_TRUE(WaitForWindow(*s, 5, "inner.txt")) << s->ScreenText();
  EXPECT_TRUE(s->WaitUntil([&] { return Shows(*s, 3, "inner one") && MarkedRow(*s) == 3; }));
  EXPECT_EQ(RowPicture(*s, 6, 5, 6), "#=");  // the outer frame's bottom stays below it
  EXPECT_EQ(RowPicture(*s, 25, 6, 77), std::string(72, '^'));

  s->SendKey("Esc");
  ASSERT_TRUE(WaitForWindow(*s, 6, "tagfile.txt"));
  EXPECT_TRUE(s->WaitUntil([&] { return MarkedRow(*s) == 4 && Shows(*s, 4, "...[inner.txt] more sayings"); }));
  EXPECT_TRUE(Shows(*s, 5, "outer three"));

  s->SendKey("Enter");
  ASSERT_TRUE(WaitForWindow(*s, 5, "inner.txt"));
  s->SendKey("Down");
  s->SendKey("Enter");
  // Every outer level ends at once, without another key.
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), std::string(kMessage) + "... *inner two*");
}

TEST_F(NestedE2eTest, ATagfileNamingItselfEndsWithTheMessageOnTheMarkedRow) {
  dir_.Write("tagfile.txt", "...[tagfile.txt] all over again\r\nplain\r\n");
  auto s = Start();
  ASSERT_TRUE(WaitForWindow(*s, 5, "tagfile.txt"));
  const std::string message = std::string(19, ' ') + ">>> Too many nested tagfiles <<<" + std::string(19, ' ');
  int levels = 1;
  while (RowPicture(*s, 3, 6, 75) != message && levels < 500) {
    s->SendKey("Enter");
    ++levels;
    s->WaitUntil([&] { return RowPicture(*s, 3, 6, 75) == message || MarkedRow(*s) == 3; }, 2s);
    s->WaitStill(20ms, 2s);
  }
  ASSERT_EQ(RowPicture(*s, 3, 6, 75), message) << "after " << levels << " levels";
  EXPECT_EQ(ColourRow(*s, 3, 6, 75), std::string(70, 'E'));
  EXPECT_GT(levels, 2);

  // A key takes the message away; ESC then leaves every level, none writes.
  s->Send("x");
  EXPECT_TRUE(s->WaitUntil([&] { return Shows(*s, 3, "...[tagfile.txt] all over again"); }));
  ExitStatus status;
  for (int i = 0; i < levels + 5; ++i) {
    s->SendKey("Esc");
    status = s->WaitExit(100ms);
    if (!status.TimedOut) break;
  }
  EXPECT_TRUE(status.ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), kMessage);
}

}  // namespace
