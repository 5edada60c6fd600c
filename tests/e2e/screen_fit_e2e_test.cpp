// The window on terminals of every size and colour depth, on the real binary
// in a pseudo-terminal read back through a terminal emulator: how much of the
// terminal it takes and where it sits, what a resize does to the list and to
// an open dialog, how the marked row stands apart with few colours, and that a
// closed box or a returned nested level leaves nothing of itself behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "list_window.h"
#include "pty_session.h"
#include "screen_picture.h"
#include "support/scratch_folder.h"
#include "support/taglines.h"

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kMessage = "Hello all,\r\n\r\nsee you on Thursday.\r\n";
const std::string kNewLineHelp = "CR-accept  F10-accept/store  ESC-abord";
const std::string kSearchHelp = "CR-accept  ESC-abord";

std::string Repeated(int n, char c) { return std::string(static_cast<std::size_t>(std::max(n, 0)), c); }

std::string Padded(std::string text, int width) {
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

// A border of 72 cells: `corner`, `line`s with ` text ` centred, `corner`.
std::string Border(char corner, char line, const std::string& text) {
  std::string border = Repeated(72, line);
  border.front() = border.back() = corner;
  if (text.empty()) return border;
  const std::string piece = std::string(" ").append(text).append(" ");
  border.replace((72 - piece.size()) / 2, piece.size(), piece);
  return border;
}

::testing::AssertionResult ShowsPicture(PtySession& s, const Picture& expected) {
  if (s.WaitUntil([&] { return Shown(s) == expected; }, 5s)) return ::testing::AssertionSuccess();
  const Picture now = Shown(s);
  auto failure = ::testing::AssertionFailure();
  for (std::size_t row = 0; row < std::max(now.Glyphs.size(), expected.Glyphs.size()); ++row) {
    const auto at = [row](const std::vector<std::string>& rows) { return row < rows.size() ? rows[row] : "(none)"; };
    if (at(now.Glyphs) != at(expected.Glyphs) || at(now.Colours) != at(expected.Colours)) {
      failure << "\nrow " << row + 1 << " shows   |" << at(now.Glyphs) << "|  " << at(now.Colours) << "\n"
              << "  expected |" << at(expected.Glyphs) << "|  " << at(expected.Colours);
    }
  }
  return failure;
}

// A first-level window as the browser lays it out for `lines` screen lines,
// with the default colours and a shadow of 8, over `taglines` from tagline
// `top` on, tagline `marked` marked; its 80 columns in the middle of a
// terminal of `rows` × `cols`, the background colour all around.
struct Layout {
  int Rows = 25, Cols = 80, Lines = 25;
  int WindowRows = 0;  // 0: Lines - 4; with AUTO the list's length when that is less
};

class WindowBuilder {
 public:
  WindowBuilder(Layout layout, std::vector<std::string> taglines, std::string name = "tagfile.txt")
      : layout_(layout), taglines_(std::move(taglines)), name_(std::move(name)) {}

  int Height() const { return layout_.WindowRows != 0 ? layout_.WindowRows : layout_.Lines - 4; }
  int Visible() const { return std::min(Height(), static_cast<int>(taglines_.size())); }
  int Left() const { return (layout_.Cols - 80) / 2; }

  Picture At(int top, int marked) const {
    Picture picture;
    const auto add = [&](const std::string& glyphs, const std::string& colours) {
      const int right = layout_.Cols - 80 - Left();
      picture.Glyphs.push_back(Repeated(Left(), ' ') + glyphs + Repeated(right, ' '));
      picture.Colours.push_back(Repeated(Left(), 'B') + colours + Repeated(right, 'B'));
    };
    add(Repeated(80, ' '), Repeated(80, 'B'));
    add("    " + kFrameTop + "    ", "BBBB" + Repeated(72, 'F') + "BBBB");
    for (int i = top; i < top + Visible(); ++i) {
      add("    H" + Padded(taglines_[static_cast<std::size_t>(i - 1)], 70) + "H@   ",
          "BBBBF" + Repeated(70, i == marked ? 'M' : 'T') + "FSBBB");
    }
    add("    " + Border('#', '=', name_) + "@   ", "BBBB" + Repeated(72, 'F') + "SBBB");
    for (int row = 4 + Visible(); row <= 3 + Height(); ++row)
      add(Repeated(76, ' ') + "@   ", Repeated(76, 'B') + "SBBB");
    add("     " + Repeated(72, '^') + "   ", "BBBBB" + Repeated(72, 'S') + "BBB");
    while (static_cast<int>(picture.Glyphs.size()) < layout_.Rows) add(Repeated(80, ' '), Repeated(80, 'B'));
    return picture;
  }

  // The same with the input box over the marked row `row`, `field` typed in it.
  Picture WithBox(Picture picture, int row, const std::string& help, const std::string& field) const {
    const auto put = [&](int r, const std::string& glyphs) {
      picture.Glyphs[static_cast<std::size_t>(r - 1)].replace(static_cast<std::size_t>(Left() + 4), 72, glyphs);
      picture.Colours[static_cast<std::size_t>(r - 1)].replace(static_cast<std::size_t>(Left() + 4), 72,
                                                               Repeated(72, 'I'));
    };
    put(row - 1, Border('+', '-', help));
    put(row, std::string("|").append(Padded(field, 70)).append("|"));
    put(row + 1, Border('+', '-', ""));
    return picture;
  }

 private:
  Layout layout_;
  std::vector<std::string> taglines_;
  std::string name_;
};

class ScreenFitE2eTest : public ::testing::Test {
 protected:
  ScreenFitE2eTest() {
    Configure("");
    dir_.Write("MSG.TMP", kMessage);
  }

  // kelmo.cfg: a shadow of 8, so that it differs from the background, and `more`.
  void Configure(const std::string& more) { dir_.Write("kelmo.cfg", "ColorShadow = 8\r\n" + more); }

  std::unique_ptr<PtySession> Start(int rows = 25, int cols = 80,
                                    std::vector<std::pair<std::string, std::string>> env = {}) {
    PtyOptions options;
    options.Argv = {KelmoBinary(), "MSG.TMP"};
    options.Dir = dir_.Path();
    options.Rows = rows;
    options.Cols = cols;
    options.Env = std::move(env);
    return std::make_unique<PtySession>(std::move(options));
  }

  std::string Tagged(const std::string& tagline) const { return std::string(kMessage) + "... *" + tagline + "*"; }

  ScratchFolder dir_;
};

// The window takes min(Screenlines, the terminal's rows), AUTO all of them;
// a wider terminal has the 80 columns in its middle and the background
// colour everywhere else. End, then F10: the box stands over the last row
// with the cursor in it, and ESC leaves the window as it was.
TEST_F(ScreenFitE2eTest, TheWindowFitsTheTerminal) {
  struct Case {
    int Rows, Cols;
    const char* Screenlines;  // nullptr: the default, 25
    int Lines;
  };
  const Case cases[] = {
      {25, 80, nullptr, 25}, {24, 80, nullptr, 24},  {20, 80, nullptr, 20}, {25, 80, "50", 25},
      {40, 120, "AUTO", 40}, {40, 120, nullptr, 25}, {60, 100, "auto", 60}, {6, 80, "AUTO", 6},
  };
  const std::vector<std::string> taglines = NumberedTaglines(100);
  dir_.Write("tagfile.txt", TagfileBytes(taglines));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Cols) + " x " + std::to_string(c.Rows) + ", Screenlines " +
                 (c.Screenlines ? c.Screenlines : "default"));
    Configure(c.Screenlines ? std::string("Screenlines = ") + c.Screenlines + "\r\n" : "");
    const WindowBuilder window({c.Rows, c.Cols, c.Lines}, taglines);
    auto s = Start(c.Rows, c.Cols);
    ASSERT_TRUE(ShowsPicture(*s, window.At(1, 1)));
    EXPECT_FALSE(s->Cursor().Visible);

    s->SendKey("End");
    const int top = 100 - window.Visible() + 1;
    const Picture at_end = window.At(top, 100);
    ASSERT_TRUE(ShowsPicture(*s, at_end));
    s->SendKey("F10");
    s->Send("x");
    const int last_row = 2 + window.Visible();
    EXPECT_TRUE(ShowsPicture(*s, window.WithBox(at_end, last_row, kNewLineHelp, "x")));
    const CursorState cursor = s->Cursor();
    EXPECT_TRUE(cursor.Visible);
    EXPECT_EQ(cursor.Col, window.Left() + 7);
    EXPECT_EQ(cursor.Row, last_row);

    s->SendKey("Esc");
    EXPECT_TRUE(ShowsPicture(*s, at_end));
    s->SendKey("Esc");
    EXPECT_TRUE(s->WaitExit().ExitedWith(0));
    EXPECT_EQ(dir_.Read("MSG.TMP"), kMessage);
  }
}

// With AUTO a list shorter than the terminal gets a window of its own
// length, and the shadow outlines the frame, also after a resize.
TEST_F(ScreenFitE2eTest, WithAutoTheWindowHoldsItsListAndTheShadowOutlinesIt) {
  Configure("Screenlines = AUTO\r\n");
  const std::vector<std::string> taglines = NumberedTaglines(10);
  dir_.Write("tagfile.txt", TagfileBytes(taglines));
  auto s = Start(40, 80);
  ASSERT_TRUE(ShowsPicture(*s, WindowBuilder({40, 80, 40, 10}, taglines).At(1, 1)));
  s->Resize(12, 100);  // 8 rows of the 10
  s->SendKey("End");
  ASSERT_TRUE(ShowsPicture(*s, WindowBuilder({12, 100, 12, 8}, taglines).At(3, 10)));
  s->SendKey("Enter");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), Tagged("Tagline 10"));
}

// Too narrow or too short: one line asks for more room and no key but ESC
// acts; grown large enough, the window is there with the marker where it was.
TEST_F(ScreenFitE2eTest, ASmallTerminalGetsARequestAndOnlyEscActs) {
  struct Case {
    int Rows, Cols;
    const char* Request;
    bool EndWithEsc;
  };
  const Case cases[] = {
      {20, 60, "Widen the terminal to 80 columns", false},
      {4, 80, "Widen the terminal to 5 rows", true},
      {3, 40, "Widen the terminal to 80 columns", true},
  };
  const std::vector<std::string> taglines = NumberedTaglines(30);
  dir_.Write("tagfile.txt", TagfileBytes(taglines));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Cols) + " x " + std::to_string(c.Rows));
    dir_.Write("MSG.TMP", kMessage);  // untagged again after a case that took a tagline
    auto s = Start(c.Rows, c.Cols);
    Picture request{std::vector<std::string>(static_cast<std::size_t>(c.Rows), Repeated(c.Cols, ' ')), {}};
    request.Glyphs[0] = Padded(std::string(c.Request).substr(0, static_cast<std::size_t>(c.Cols)), c.Cols);
    ASSERT_TRUE(s->WaitUntil([&] { return Shown(*s).Glyphs == request.Glyphs; })) << s->ScreenText();
    EXPECT_FALSE(s->Cursor().Visible);

    // Keys that would move, pick, search or take: none does anything.
    for (const char* key : {"Down", "F10", "Enter"}) s->SendKey(key);
    s->Send("rs");
    EXPECT_TRUE(s->WaitExit(500ms).TimedOut);
    EXPECT_EQ(Shown(*s).Glyphs, request.Glyphs);

    if (c.EndWithEsc) {
      s->SendKey("Esc");
      EXPECT_TRUE(s->WaitExit().ExitedWith(0));
      EXPECT_EQ(dir_.Read("MSG.TMP"), kMessage);
    } else {
      s->Resize(25, 80);
      ASSERT_TRUE(ShowsPicture(*s, WindowBuilder({25, 80, 25}, taglines).At(1, 1)));
      s->SendKey("Enter");
      EXPECT_TRUE(s->WaitExit().ExitedWith(0));
      EXPECT_EQ(dir_.Read("MSG.TMP"), Tagged("Tagline 1"));
    }
  }
}

// Each resize lays the list out again for the new size, the marker on its
// tagline and in view.
TEST_F(ScreenFitE2eTest, AResizeInTheListKeepsTheMarkerOnItsTaglineInView) {
  const std::vector<std::string> taglines = NumberedTaglines(100);
  dir_.Write("tagfile.txt", TagfileBytes(taglines));
  auto s = Start();
  s->SendKey("End");
  ASSERT_TRUE(ShowsPicture(*s, WindowBuilder({25, 80, 25}, taglines).At(80, 100)));

  s->Resize(15, 80);  // 11 rows from tagline 90
  ASSERT_TRUE(ShowsPicture(*s, WindowBuilder({15, 80, 15}, taglines).At(90, 100)));
  s->Resize(30, 120);  // Screenlines 25 again: 21 rows, as many as there can be
  ASSERT_TRUE(ShowsPicture(*s, WindowBuilder({30, 120, 25}, taglines).At(80, 100)));
  for (int i = 0; i < 3; ++i) s->SendKey("Up");
  ASSERT_TRUE(ShowsPicture(*s, WindowBuilder({30, 120, 25}, taglines).At(80, 97)));

  s->Resize(30, 60);
  ASSERT_TRUE(s->WaitForText("Widen the terminal to 80 columns"));
  s->SendKey("Down");
  s->SendKey("Down");
  s->WaitStill();
  s->Resize(25, 80);
  ASSERT_TRUE(ShowsPicture(*s, WindowBuilder({25, 80, 25}, taglines).At(80, 97)));
  s->SendKey("Enter");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), Tagged("Tagline 97"));
}

// A resize while a new tagline is typed: the window for the new size, the box
// over the marked row again, the typed text in it and the cursor behind it;
// the typing goes on there.
TEST_F(ScreenFitE2eTest, AResizeInTheF10DialogKeepsTheTypedText) {
  const std::vector<std::string> taglines = NumberedTaglines(30);
  dir_.Write("tagfile.txt", TagfileBytes(taglines));
  auto s = Start();
  for (int i = 0; i < 15; ++i) s->SendKey("Down");
  const WindowBuilder before({25, 80, 25}, taglines);
  ASSERT_TRUE(ShowsPicture(*s, before.At(1, 16)));
  s->SendKey("F10");
  s->Send("half typed");
  ASSERT_TRUE(ShowsPicture(*s, before.WithBox(before.At(1, 16), 18, kNewLineHelp, "half typed")));

  // 8 rows from tagline 9: tagline 16 on the last, the box's lower border on the frame's.
  s->Resize(12, 100);
  const WindowBuilder after({12, 100, 12}, taglines);
  ASSERT_TRUE(ShowsPicture(*s, after.WithBox(after.At(9, 16), 10, kNewLineHelp, "half typed")));
  EXPECT_TRUE(s->Cursor().Visible);
  EXPECT_EQ(s->Cursor().Col, 10 + 6 + 10);
  EXPECT_EQ(s->Cursor().Row, 10);

  s->Send(" and more");
  s->SendKey("F10");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), Tagged("half typed and more"));
  EXPECT_EQ(dir_.Read("tagfile.txt"), TagfileBytes(taglines) + "half typed and more\r\n");
}

// With few colours or none, a marker colour that looks like the list rows'
// takes their look with reverse video the other way round, and bold as well
// where reversing alone changes nothing; one that looks different keeps its
// own look. The whole marked row has it, and it follows the marker.
TEST_F(ScreenFitE2eTest, TheMarkedRowStandsApartWithFewColours) {
  struct Look {
    bool Reverse, Bold, Underline;
  };
  struct Case {
    std::pair<std::string, std::string> Env;
    const char* ColorText;
    const char* ColorMarker;
    Look List, Marked;
  };
  const Look reversed{true, false, false}, plain{false, false, false};
  const Case cases[] = {
      {{"NO_COLOR", "1"}, "48", "112", reversed, plain},  // black on light grey
      {{"NO_COLOR", "1"}, "48", "32", reversed, plain},   // black on green
      {{"NO_COLOR", "1"}, "48", "240", reversed, plain},  // black on white
      {{"NO_COLOR", "1"}, "48", "176", reversed, plain},  // black on light cyan
      {{"TERM", "vt100"}, "48", "112", reversed, plain},
      {{"NO_COLOR", "1"}, "48", "96", reversed, {true, false, true}},  // brown is told apart already
      {{"TERM", "xterm"}, "48", "176", plain, reversed},               // 8 colours: light cyan is cyan
      // Cyan on cyan, reversed, is still cyan on cyan.
      {{"TERM", "xterm"}, "51", "179", plain, {true, true, false}},
  };
  dir_.Write("tagfile.txt", TagfileBytes(NumberedTaglines(5)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Env.first + "=" + c.Env.second + ", ColorText " + c.ColorText + ", ColorMarker " + c.ColorMarker);
    Configure(std::string("ColorText = ") + c.ColorText + "\r\nColorMarker = " + c.ColorMarker + "\r\n");
    auto s = Start(25, 80, {c.Env});
    ASSERT_TRUE(s->WaitForText(" tagfile.txt "));
    s->WaitStill();
    for (int marked_row : {3, 4}) {
      if (marked_row == 4) {
        s->SendKey("Down");
        s->WaitStill();
      }
      for (int row = 3; row <= 7; ++row) {
        const Look expected = row == marked_row ? c.Marked : c.List;
        for (int col : {6, 20, 75}) {
          const ScreenCell cell = s->Cell(col, row);
          EXPECT_EQ(cell.Reverse, expected.Reverse) << "(" << col << ", " << row << ")";
          EXPECT_EQ(cell.Bold, expected.Bold) << "(" << col << ", " << row << ")";
          EXPECT_EQ(cell.Underline, expected.Underline) << "(" << col << ", " << row << ")";
        }
      }
    }
    s->SendKey("Esc");
    EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  }
}

// F10 on a full list: "Tagfile is full" over the marked row until a key, also
// after a resize meanwhile; nothing stored, and the next F10 offers the typed
// text again.
TEST_F(ScreenFitE2eTest, F10OnAFullListSaysSoAndKeepsTheText) {
  const std::vector<std::string> taglines = NumberedTaglines(920);
  const std::string on_disk = TagfileBytes(taglines);
  dir_.Write("tagfile.txt", on_disk);
  const WindowBuilder window({25, 80, 25}, taglines);
  auto s = Start();
  s->SendKey("End");
  const Picture at_end = window.At(900, 920);
  ASSERT_TRUE(ShowsPicture(*s, at_end));
  s->SendKey("F10");
  s->Send("one too many");
  ASSERT_TRUE(ShowsPicture(*s, window.WithBox(at_end, 23, kNewLineHelp, "one too many")));
  s->SendKey("F10");

  const auto with_message = [](Picture picture, int row, int left) {
    const auto index = static_cast<std::size_t>(row - 1);
    picture.Glyphs[index].replace(static_cast<std::size_t>(left + 5), 70,
                                  Padded(Repeated(27, ' ') + "Tagfile is full", 70));
    picture.Colours[index].replace(static_cast<std::size_t>(left + 5), 70, Repeated(70, 'E'));
    return picture;
  };
  ASSERT_TRUE(ShowsPicture(*s, with_message(at_end, 23, 0)));
  EXPECT_EQ(dir_.Read("tagfile.txt"), on_disk);
  // 16 rows from tagline 905: the message over tagline 920 on row 18.
  s->Resize(20, 100);
  const WindowBuilder smaller({20, 100, 20}, taglines);
  ASSERT_TRUE(ShowsPicture(*s, with_message(smaller.At(905, 920), 18, 10)));
  s->Send("x");  // only takes the message away
  ASSERT_TRUE(ShowsPicture(*s, smaller.At(905, 920)));
  s->Resize(25, 80);
  ASSERT_TRUE(ShowsPicture(*s, at_end));

  s->SendKey("F10");
  EXPECT_TRUE(ShowsPicture(*s, window.WithBox(at_end, 23, kNewLineHelp, "one too many")));
  s->SendKey("Esc");
  ASSERT_TRUE(ShowsPicture(*s, at_end));
  s->SendKey("Esc");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), kMessage);
  EXPECT_EQ(dir_.Read("tagfile.txt"), on_disk);
}

// A nested level, long or empty, leaves nothing behind when it returns: the
// outer window is as it was. On the empty one, a box closed with ESC leaves
// nothing either. A resize meanwhile gives the outer window for the new size.
TEST_F(ScreenFitE2eTest, WhatANestedLevelOrABoxCoveredComesBack) {
  const std::vector<std::string> outer = {"outer one", "...[inner.txt] thirty more", "...[empty.txt] none at all"};
  dir_.Write("tagfile.txt", TagfileBytes(outer));
  dir_.Write("inner.txt", TagfileBytes(NumberedTaglines(30)));
  dir_.Write("empty.txt", "");
  const WindowBuilder window({25, 80, 25}, outer);
  auto s = Start();
  s->SendKey("Down");
  ASSERT_TRUE(ShowsPicture(*s, window.At(1, 2)));

  // Thirty rows over three: the inner frame reaches row 24.
  s->SendKey("Enter");
  ASSERT_TRUE(s->WaitUntil([&] { return RowPicture(*s, 24).find(" inner.txt ") != std::string::npos; }))
      << s->ScreenText();
  s->SendKey("Esc");
  ASSERT_TRUE(ShowsPicture(*s, window.At(1, 2)));

  // An empty list: its frame of two rows over the outer window, and boxes on it.
  s->SendKey("Down");
  ASSERT_TRUE(ShowsPicture(*s, window.At(1, 3)));
  s->SendKey("Enter");
  ASSERT_TRUE(s->WaitUntil([&] { return RowPicture(*s, 3).find(" empty.txt ") != std::string::npos; }))
      << s->ScreenText();
  ASSERT_TRUE(s->WaitStill());
  const Picture empty_level = Shown(*s);
  struct Dialog {
    const char* Key;
    const std::string& Help;
  };
  for (const Dialog& dialog : {Dialog{"F10", kNewLineHelp}, Dialog{"s", kSearchHelp}}) {
    SCOPED_TRACE(dialog.Key);
    s->Send(std::string(dialog.Key) == "s" ? "s" : KeySequence(dialog.Key));
    ASSERT_TRUE(s->WaitUntil([&] { return RowPicture(*s, 2, 5, 76) == Border('+', '-', dialog.Help); }))
        << s->ScreenText();
    s->SendKey("Esc");
    EXPECT_TRUE(ShowsPicture(*s, empty_level));
  }
  s->SendKey("Esc");
  ASSERT_TRUE(ShowsPicture(*s, window.At(1, 3)));

  // The terminal grows while the nested level is shown.
  s->SendKey("Up");
  s->SendKey("Enter");
  ASSERT_TRUE(s->WaitUntil([&] { return RowPicture(*s, 24).find(" inner.txt ") != std::string::npos; }));
  s->Resize(25, 100);
  ASSERT_TRUE(s->WaitUntil([&] { return RowPicture(*s, 24, 11, 90).find(" inner.txt ") != std::string::npos; }));
  s->SendKey("Esc");
  ASSERT_TRUE(ShowsPicture(*s, WindowBuilder({25, 100, 25}, outer).At(1, 2)));
  s->SendKey("Esc");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), kMessage);
}

}  // namespace
