// The filter line (`/`) on the real binary, in a pseudo-terminal read back
// through a terminal emulator: the list narrowing and widening as the user
// types, the filter line in the bottom border, and what ends up in the
// message.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "list_window.h"
#include "pty_session.h"
#include "screen_picture.h"
#include "support/scratch_folder.h"

namespace {

constexpr std::string_view kMessage = "Hello all,\r\n\r\nsee you on Thursday.\r\n";

// Tagline i stands on screen row 2 + i; the bottom border is row 11.
const std::string kTaglines =
    "All you need is LOVE\r\n"  // 1
    "Lovely weather today\r\n"  // 2
    "Gr\x81\xe1"
    "e aus K\x94ln\r\n"                    // 3  Grüße aus Köln
    "Weather: lovely, said the cat\r\n"    // 4
    "...[more.tag] for the cat lover\r\n"  // 5
    "K\x84se und Sch\x94nes\r\n"           // 6  Käse und Schönes
    "Is it rare? Ask a rose\r\n"           // 7
    "last one\r\n";                        // 8
// The taglines as the pictures show them.
const std::vector<std::string> kShown = {
    "All you need is LOVE",
    "Lovely weather today",
    "Gr??e aus K?ln",
    "Weather: lovely, said the cat",
    "...[more.tag] for the cat lover",
    "K?se und Sch?nes",
    "Is it rare? Ask a rose",
    "last one",
};
constexpr int kBottomRow = 11;
constexpr int kRows = 8;

class FilterE2eTest : public ::testing::Test {
 protected:
  FilterE2eTest() {
    dir_.Write("kelmo.cfg", "# defaults\r\n");
    dir_.Write("MSG.TMP", kMessage);
    dir_.Write("tagfile.txt", kTaglines);
    dir_.Write("more.tag", "Nested one\r\nNested two\r\n");
    PtyOptions options;
    options.Argv = {KelmoBinary(), "MSG.TMP"};
    options.Dir = dir_.Path();
    s_ = std::make_unique<PtySession>(std::move(options));
    EXPECT_TRUE(WaitForList(1)) << s_->ScreenText();
  }

  // The bottom border (columns 5..76) with `text` in it.
  static std::string Border(const std::string& text) {
    std::string border = "#" + text;
    border.resize(71, '=');
    return border + "#";
  }
  static std::string TagfileBorder() {
    return "#" + std::string(28, '=') + " tagfile.txt " + std::string(29, '=') + "#";
  }
  static std::string FilterBorder(const std::string& typed, bool no_match = false) {
    return Border("= /" + typed + (no_match ? "  No match" : "") + " ");
  }

  // The rows' texts, without the blanks after them; "" for a blank row.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int row = 3; row < 3 + kRows; ++row) rows.push_back(ListRow(*s_, row));
    return rows;
  }

  // The filter open with `typed`, showing taglines `numbers` (1-based) with the
  // marker on the `marked`-th of them (0: none).
  bool WaitForFilter(const std::string& typed, const std::vector<int>& numbers, int marked = 1) {
    std::vector<std::string> expected;
    for (const int n : numbers) expected.push_back(kShown[static_cast<std::size_t>(n - 1)]);
    expected.resize(kRows);
    const std::string border = FilterBorder(typed, numbers.empty());
    return s_->WaitUntil([&] {
      return RowPicture(*s_, kBottomRow, 5, 76) == border && Rows() == expected &&
             MarkedRow(*s_) == (marked == 0 ? 0 : 2 + marked);
    });
  }

  // The filter with `typed` over a list of `count` taglines (the window's
  // rows), showing `texts`, the marker on the `marked`-th of them.
  bool WaitForShown(const std::string& typed, std::vector<std::string> texts, int marked, int count) {
    texts.resize(static_cast<std::size_t>(count));
    return s_->WaitUntil([&] {
      std::vector<std::string> rows;
      for (int row = 3; row < 3 + count; ++row) rows.push_back(ListRow(*s_, row));
      return RowPicture(*s_, 3 + count, 5, 76) == FilterBorder(typed) && rows == texts &&
             ColourRow(*s_, 2 + marked, 6, 75) == std::string(70, 'M');
    });
  }

  // The whole list, the marker on tagline `marked`.
  bool WaitForList(int marked) {
    std::vector<std::string> expected = kShown;
    return s_->WaitUntil([&] {
      return RowPicture(*s_, kBottomRow, 5, 76) == TagfileBorder() && Rows() == expected &&
             MarkedRow(*s_) == 2 + marked;
    });
  }

  // Ends the run with Enter on what is marked; the message's tagline line.
  std::string Accept() {
    s_->SendKey("Enter");
    EXPECT_TRUE(s_->WaitExit().ExitedWith(0));
    const std::string message = dir_.Read("MSG.TMP");
    return message.substr(message.rfind('\n') + 1);
  }

  ScratchFolder dir_;
  std::unique_ptr<PtySession> s_;
};

TEST_F(FilterE2eTest, TypingNarrowsAndBackspaceWidensWithWordsInEitherOrder) {
  s_->Send("/");
  ASSERT_TRUE(WaitForFilter("", {1, 2, 3, 4, 5, 6, 7, 8})) << s_->ScreenText();
  EXPECT_TRUE(s_->Cursor().Visible);
  EXPECT_EQ(s_->Cursor().Row, kBottomRow);
  EXPECT_EQ(s_->Cursor().Col, 9);

  // r, s and a are typed, not acted on; the marker goes to the first shown.
  const std::pair<std::string, std::vector<int>> steps[] = {
      {"l", {1, 2, 3, 4, 5, 8}},
      {"o", {1, 2, 4, 5}},
      {"v", {1, 2, 4, 5}},
      {"e", {1, 2, 4, 5}},
      {"l", {2, 4}},
      {" ", {2, 4}},
      {"s", {4}},
      {"a", {4}},
  };
  std::string typed;
  for (const auto& [key, shown] : steps) {
    typed += key;
    s_->Send(key);
    ASSERT_TRUE(WaitForFilter(typed, shown)) << typed << "\n" << s_->ScreenText();
  }
  EXPECT_EQ(s_->Cursor().Col, 9 + static_cast<int>(typed.size()));
  for (const std::vector<int>& shown : {std::vector<int>{4}, {2, 4}, {2, 4}, {1, 2, 4, 5}}) {
    typed.pop_back();
    s_->SendKey("Backspace");
    ASSERT_TRUE(WaitForFilter(typed, shown)) << typed << "\n" << s_->ScreenText();
  }

  // The same words the other way round and in another case; an \u00d6 typed
  // in a UTF-8 terminal finds the CP437 \u00f6.
  const std::pair<std::string, std::vector<int>> texts[] = {
      {"WEATHER LoVeLy", {2, 4}},
      {"k\xC3\x96LN", {3}},
      {"? rare ASK", {7}},
  };
  for (const auto& [text, shown] : texts) {
    for (std::size_t i = 0; i < typed.size(); ++i) s_->SendKey("Backspace");
    ASSERT_TRUE(WaitForFilter("", {1, 2, 3, 4, 5, 6, 7, 8})) << s_->ScreenText();
    s_->Send(text);
    ASSERT_TRUE(WaitForFilter(text == "k\xC3\x96LN" ? "k?LN" : text, shown)) << text << "\n" << s_->ScreenText();
    typed = text == "k\xC3\x96LN" ? "k?LN" : text;
  }
}

TEST_F(FilterE2eTest, TheKeysMoveWithinWhatIsShownAndEnterTakesTheMarkedOne) {
  s_->Send("/");
  s_->Send("ea");
  ASSERT_TRUE(WaitForFilter("ea", {2, 4})) << s_->ScreenText();
  // Left, Right, Ins and keys of no meaning change nothing; Down and End
  // stop at the last shown, Up and Home at the first.
  const std::pair<const char*, int> keys[] = {{"Down", 2}, {"Down", 2}, {"Left", 2}, {"Right", 2}, {"Ins", 2},
                                              {"F11", 2},  {"Up", 1},   {"Up", 1},   {"End", 2},   {"Home", 1},
                                              {"PgDn", 2}, {"PgUp", 1}, {"Down", 2}};
  for (const auto& [key, marked] : keys) {
    s_->SendKey(key);
    ASSERT_TRUE(WaitForFilter("ea", {2, 4}, marked)) << key << "\n" << s_->ScreenText();
  }
  EXPECT_EQ(Accept(), "... *Weather: lovely, said the cat*");
}

TEST_F(FilterE2eTest, F10OpensTheNewTaglineBoxOverTheMarkedRowOfWhatIsShown) {
  s_->Send("/ea");
  ASSERT_TRUE(WaitForFilter("ea", {2, 4}));
  s_->SendKey("Down");
  ASSERT_TRUE(WaitForFilter("ea", {2, 4}, 2));
  s_->SendKey("F10");
  ASSERT_TRUE(s_->WaitUntil([&] { return ColourRow(*s_, 4, 6, 75) == std::string(70, 'I'); })) << s_->ScreenText();
  // Esc: back in the filter as it was.
  s_->SendKey("Esc");
  ASSERT_TRUE(WaitForFilter("ea", {2, 4}, 2)) << s_->ScreenText();
  s_->SendKey("F10");
  ASSERT_TRUE(s_->WaitUntil([&] { return ColourRow(*s_, 4, 6, 75) == std::string(70, 'I'); })) << s_->ScreenText();
  s_->Send("Typed in the filter");
  EXPECT_EQ(Accept(), "... *Typed in the filter*");
  EXPECT_EQ(dir_.Read("tagfile.txt"), kTaglines);
}

// Del acts on the marked one of what is shown; the filter then looks through
// the tagfile as it is now, the marker on the same tagline number, as in the
// list: the tagline after the deleted one.
TEST_F(FilterE2eTest, DelDeletesTheMarkedOneOfWhatIsShownAndTheFilterLooksAgain) {
  s_->Send("/l");
  ASSERT_TRUE(WaitForFilter("l", {1, 2, 3, 4, 5, 8})) << s_->ScreenText();
  s_->SendKey("Down");
  ASSERT_TRUE(WaitForFilter("l", {1, 2, 3, 4, 5, 8}, 2));
  for (const char* answer : {"n", "y"}) {
    s_->SendKey("Del");
    ASSERT_TRUE(WaitForMessage(*s_, 4, "Delete this tagline? (y/n)")) << s_->ScreenText();
    s_->Send(answer);
  }
  // One tagline fewer: the window fits the list, the border moves up a row.
  ASSERT_TRUE(WaitForShown("l", {kShown[0], kShown[2], kShown[3], kShown[4], kShown[7]}, 2, 7)) << s_->ScreenText();
  std::string after = kTaglines;
  after.erase(after.find("Lovely weather today\r\n"), 22);
  EXPECT_EQ(dir_.Read("tagfile.txt"), after);

  // Changed by another meanwhile: nothing deleted, and the filter shows what
  // matches in the file as it is now, the marker on the same number.
  dir_.Write("tagfile.txt", "Lonely new one\r\n" + after);
  s_->SendKey("Del");
  ASSERT_TRUE(WaitForMessage(*s_, 4, "Delete this tagline? (y/n)")) << s_->ScreenText();
  s_->Send("y");
  ASSERT_TRUE(WaitForMessage(*s_, 4, "The tagfile has changed")) << s_->ScreenText();
  s_->Send("x");
  ASSERT_TRUE(WaitForShown("l", {"Lonely new one", kShown[0], kShown[2], kShown[3], kShown[4], kShown[7]}, 2, 8))
      << s_->ScreenText();
  EXPECT_EQ(dir_.Read("tagfile.txt"), "Lonely new one\r\n" + after);
  EXPECT_EQ(Accept(), "... *All you need is LOVE*");
}

// F4 edits the marked one of what is shown, in its line of the tagfile.
TEST_F(FilterE2eTest, F4EditsTheMarkedOneOfWhatIsShown) {
  s_->Send("/ea");
  ASSERT_TRUE(WaitForFilter("ea", {2, 4}));
  s_->SendKey("Down");
  ASSERT_TRUE(WaitForFilter("ea", {2, 4}, 2));
  s_->SendKey("F4");
  const std::string field = "Weather: lovely, said the cat";
  ASSERT_TRUE(s_->WaitUntil([&] {
    return RowPicture(*s_, 4, 6, 75) == field + std::string(70 - field.size(), ' ') &&
           ColourRow(*s_, 4, 6, 75) == std::string(70, 'I');
  })) << s_->ScreenText();
  // Esc: the filter as it was.
  s_->SendKey("Esc");
  ASSERT_TRUE(WaitForFilter("ea", {2, 4}, 2)) << s_->ScreenText();
  s_->SendKey("F4");
  ASSERT_TRUE(s_->WaitUntil([&] { return ColourRow(*s_, 4, 6, 75) == std::string(70, 'I'); })) << s_->ScreenText();
  s_->SendKey("End");
  s_->Send(" and dog");
  s_->SendKey("F10");
  EXPECT_TRUE(s_->WaitExit().ExitedWith(0)) << s_->ScreenText();
  std::string after = kTaglines;
  after.insert(after.find("cat\r\n") + 3, " and dog");
  EXPECT_EQ(dir_.Read("tagfile.txt"), after);
  const std::string message = dir_.Read("MSG.TMP");
  EXPECT_EQ(message.substr(message.rfind('\n') + 1), "... *Weather: lovely, said the cat and dog*");
}

// F1 shows every key over the filter; after a key the filter is back as it
// was, its cursor included. `?` is typed, as every printable character is.
TEST_F(FilterE2eTest, F1ShowsTheKeysAndTheFilterComesBack) {
  s_->Send("/ea");
  ASSERT_TRUE(WaitForFilter("ea", {2, 4}));
  s_->SendKey("F1");
  ASSERT_TRUE(s_->WaitForText("any other key keeps it")) << s_->ScreenText();  // the box's last line
  EXPECT_NE(s_->ScreenText().find("F4 Del F1 on the marked tagline"), std::string::npos);
  s_->SendKey("Down");  // taken by the box
  ASSERT_TRUE(WaitForFilter("ea", {2, 4}, 1)) << s_->ScreenText();
  EXPECT_TRUE(s_->WaitUntil([&] {
    return s_->Cursor().Visible && s_->Cursor().Row == kBottomRow && s_->Cursor().Col == 11;
  })) << s_->Cursor().Row
      << ", " << s_->Cursor().Col;
  s_->Send("?");
  ASSERT_TRUE(WaitForFilter("ea?", {}, 0)) << s_->ScreenText();
  s_->SendKey("Esc");
  ASSERT_TRUE(WaitForList(1)) << s_->ScreenText();
}

TEST_F(FilterE2eTest, CtrlRTakesARandomTaglineAmongThoseShown) {
  s_->Send("/");
  // The "..." line among them is never drawn, as with r.
  s_->Send("cat");
  ASSERT_TRUE(WaitForFilter("cat", {4, 5}));
  s_->Send("\x12");
  EXPECT_TRUE(s_->WaitExit().ExitedWith(0));
  const std::string message = dir_.Read("MSG.TMP");
  EXPECT_EQ(message.substr(message.rfind('\n') + 1), "... *Weather: lovely, said the cat*");
}

TEST_F(FilterE2eTest, EscAndCtrlCShowTheWholeListWithTheMarkerKept) {
  for (const char* close : {"\x1b", "\x03"}) {
    s_->SendKey("Down");  // tagline 2 marked before the filter
    ASSERT_TRUE(WaitForList(2));
    s_->Send("/");
    s_->Send("sch");
    ASSERT_TRUE(WaitForFilter("sch", {6}));
    s_->Send(close);
    ASSERT_TRUE(WaitForList(6)) << testing::PrintToString(close) << "\n" << s_->ScreenText();
    EXPECT_FALSE(s_->Cursor().Visible);

    // With nothing shown, the marker goes back where it was before `/`.
    s_->Send("/");
    s_->Send("zebra");
    ASSERT_TRUE(WaitForFilter("zebra", {}, 0));
    s_->Send(close);
    ASSERT_TRUE(WaitForList(6)) << testing::PrintToString(close) << "\n" << s_->ScreenText();
    s_->SendKey("Home");
    ASSERT_TRUE(WaitForList(1));
  }
  s_->SendKey("Esc");
  EXPECT_TRUE(s_->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), kMessage);
}

TEST_F(FilterE2eTest, NoMatchEmptiesTheRowsAndSaysSoWithoutWaitingForAKey) {
  s_->Send("/");
  s_->Send("love");
  s_->Send("q");
  ASSERT_TRUE(WaitForFilter("loveq", {}, 0)) << s_->ScreenText();
  // Enter and the moves have nothing to act on; the next key still types.
  s_->SendKey("Enter");
  s_->SendKey("Down");
  s_->SendKey("Backspace");
  ASSERT_TRUE(WaitForFilter("love", {1, 2, 4, 5})) << s_->ScreenText();
  EXPECT_EQ(Accept(), "... *All you need is LOVE*");
}

TEST_F(FilterE2eTest, ANestedLineTakenFromTheFilterOpensItsTagfile) {
  s_->Send("/");
  s_->Send("lover");
  ASSERT_TRUE(WaitForFilter("lover", {5}));
  s_->SendKey("Enter");
  ASSERT_TRUE(s_->WaitUntil([&] {
    return RowPicture(*s_, 3, 6, 15) == "Nested one" &&
           RowPicture(*s_, 5, 5, 76).find(" more.tag ") != std::string::npos;
  })) << s_->ScreenText();
  s_->SendKey("Down");
  ASSERT_TRUE(s_->WaitUntil([&] { return ColourRow(*s_, 4, 6, 6) == "M"; })) << s_->ScreenText();
  EXPECT_EQ(Accept(), "... *Nested two*");
}

}  // namespace
