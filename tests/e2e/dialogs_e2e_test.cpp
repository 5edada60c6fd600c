// The search and new-tagline dialogs on the real binary, in a pseudo-terminal
// read back through a terminal emulator: the keys as an xterm sends them, the
// marker and the input box as the user sees them, and the tagfile and the
// message as they are left on disk.
#include <gtest/gtest.h>

#include <filesystem>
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

// A single-line border of the input box (columns 5..76) with `text` centred.
std::string BoxBorder(const std::string& text) {
  std::string border(72, '-');
  border.front() = border.back() = '+';
  if (text.empty()) return border;
  const std::string piece = ' ' + text + ' ';
  const std::size_t left = (72 - piece.size() - 2) / 2;
  border.replace(1 + left, piece.size(), piece);
  return border;
}

const std::string kSearchHelp = "CR-accept  ESC-abord";
const std::string kNewLineHelp = "CR-accept  F10-accept/store  ESC-abord";

constexpr std::string_view kMessage = "Hello all,\r\n\r\nsee you on Thursday.\r\n";

// Tagline i stands on screen row 2 + i.
const std::string kTaglines =
    "Nothing to see here\r\n"   // 1
    "All you need is LOVE\r\n"  // 2
    "Gr\x81\xe1"
    "e aus K\x94ln\r\n"           // 3  Grüße aus Köln
    "Lovely weather\r\n"          // 4
    "a glove in the box\r\n"      // 5
    "no match either\r\n"         // 6
    "K\x84se und Sch\x94nes\r\n"  // 7  Käse und Schönes
    "last one\r\n";               // 8
constexpr int kLastRow = 10;

// A tagfile as a user may have written it: an empty line and a line of 100
// characters, which the list holds as nothing and as its first 70, and a last
// line without a line end. A store keeps it as it is, its last line ended.
const std::string kLongLine = std::string(60, 'a') + std::string(40, 'b');
const std::string kUntidy = "first\r\n\r\n" + kLongLine + "\r\nlast";
const std::string kKept = kUntidy + "\r\n";

class DialogsE2eTest : public ::testing::Test {
 protected:
  DialogsE2eTest() {
    dir_.Write("kelmo.cfg", "# defaults\r\n");
    dir_.Write("MSG.TMP", kMessage);
  }

  // Starts the browser on `tagfile` and waits for its window.
  std::unique_ptr<PtySession> Start(const std::string& tagfile) {
    dir_.Write("tagfile.txt", tagfile);
    return StartOn("MSG.TMP");
  }

  // Starts the browser on the tagfile as it is, for the message `message`.
  std::unique_ptr<PtySession> StartOn(const std::string& message) {
    PtyOptions options;
    options.Argv = {KelmoBinary(), message};
    options.Dir = dir_.Path();
    auto s = std::make_unique<PtySession>(std::move(options));
    EXPECT_TRUE(WaitForMark(*s, 3)) << s->ScreenText();
    return s;
  }

  // Waits for the input box over `row` with `help` in its top border.
  static bool WaitForBox(PtySession& s, int row, const std::string& help) {
    return s.WaitUntil([&] {
      return RowPicture(s, row - 1, 5, 76) == BoxBorder(help) && RowPicture(s, row + 1, 5, 76) == BoxBorder("") &&
             ColourRow(s, row, 6, 75) == std::string(70, 'I');
    });
  }

  // s, the text, Enter; then the marker on `row`.
  static void Search(PtySession& s, int marked_row, const std::string& typed, int expected_row) {
    s.Send("s");
    ASSERT_TRUE(WaitForBox(s, marked_row, kSearchHelp)) << s.ScreenText();
    s.Send(typed);
    s.SendKey("Enter");
    ASSERT_TRUE(WaitForMark(s, expected_row)) << "search for " << typed << "\n" << s.ScreenText();
  }

  ScratchFolder dir_;
};

TEST_F(DialogsE2eTest, SearchMarksTheFirstHitInAnyCaseAndRightLeftWalkTheHits) {
  auto s = Start(kTaglines);
  ASSERT_NO_FATAL_FAILURE(Search(*s, 3, "love", 4));  // LOVE
  // 0: no further hit, "No match" over the marker, which stays after a key.
  const std::pair<const char*, int> steps[] = {
      {"Right", 6},  // Lovely
      {"Right", 7},  // glove
      {"Right", 0}, {"Left", 6}, {"Left", 4}, {"Left", 0},
  };
  int marked = 4;
  for (const auto& [key, row] : steps) {
    s->SendKey(key);
    if (row == 0) {
      EXPECT_TRUE(WaitForMessage(*s, marked, "No match")) << key << "\n" << s->ScreenText();
      s->Send("x");  // only taken away: x is no key of the browser's anyway
    } else {
      marked = row;
    }
    EXPECT_TRUE(WaitForMark(*s, marked)) << key << " to row " << marked << "\n" << s->ScreenText();
  }
  s->SendKey("Enter");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), std::string(kMessage) + "... *All you need is LOVE*");
}

// A search without a hit says so and leaves the marker where it was, so CR
// takes what was marked, not the last tagline.
TEST_F(DialogsE2eTest, ASearchWithNoHitSaysSoAndLeavesTheMarker) {
  auto s = Start(kTaglines);
  s->SendKey("Down");
  ASSERT_TRUE(WaitForMark(*s, 4));
  s->Send("s");
  ASSERT_TRUE(WaitForBox(*s, 4, kSearchHelp)) << s->ScreenText();
  s->Send("no such words");
  s->SendKey("Enter");
  ASSERT_TRUE(WaitForMessage(*s, 4, "No match")) << s->ScreenText();
  EXPECT_EQ(RowPicture(*s, 2, 5, 76), kFrameTop);
  EXPECT_EQ(RowPicture(*s, 3, 6, 24), "Nothing to see here");
  EXPECT_EQ(RowPicture(*s, 6, 6, 19), "Lovely weather");
  s->SendKey("End");  // taken by the message, not by the list
  ASSERT_TRUE(WaitForMark(*s, 4)) << s->ScreenText();
  s->SendKey("Enter");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), std::string(kMessage) + "... *All you need is LOVE*");
}

TEST_F(DialogsE2eTest, EscKeepsTheMarkAndTheNextSearchOffersTheTypedText) {
  auto s = Start(kTaglines);
  // On the first visible row the box covers the frame's top border.
  s->Send("s");
  ASSERT_TRUE(WaitForBox(*s, 3, kSearchHelp)) << s->ScreenText();
  EXPECT_TRUE(s->WaitUntil([&] { return ColourRow(*s, 2, 5, 76) == std::string(72, 'I'); }));
  s->Send("love");
  ASSERT_TRUE(WaitForField(*s, 3, "love"));
  s->SendKey("Esc");
  ASSERT_TRUE(WaitForMark(*s, 3)) << s->ScreenText();
  // The frame and the rows the box covered are back.
  EXPECT_TRUE(s->WaitUntil([&] {
    return ColourRow(*s, 2, 5, 76) == std::string(72, 'F') &&
           RowPicture(*s, 4, 5, 76) == "HAll you need is LOVE" + std::string(50, ' ') + "H" &&
           ColourRow(*s, 4, 6, 75) == std::string(70, 'T');
  })) << s->ScreenText();

  s->Send("s");
  ASSERT_TRUE(WaitForBox(*s, 3, kSearchHelp));
  EXPECT_TRUE(WaitForField(*s, 3, "love")) << s->ScreenText();
  s->SendKey("Enter");
  EXPECT_TRUE(WaitForMark(*s, 4)) << s->ScreenText();
  s->SendKey("Esc");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), kMessage);
}

TEST_F(DialogsE2eTest, UmlautsTypedAsUtf8AreFoundRegardlessOfCaseAndStoredAsCp437) {
  auto s = Start(kTaglines);
  s->Send("s");
  ASSERT_TRUE(WaitForBox(*s, 3, kSearchHelp));
  s->Send("K\u00c4SE");  // KÄSE
  ASSERT_TRUE(s->WaitUntil([&] { return s->Cell(7, 3).CodePoint == U'Ä'; })) << s->ScreenText();
  s->SendKey("Enter");
  ASSERT_TRUE(WaitForMark(*s, 9)) << s->ScreenText();  // Käse

  // The field offers KÄSE again: four Del take it away before the next text.
  std::string clear_field;
  for (int i = 0; i < 4; ++i) clear_field += KeySequence("Del");
  ASSERT_NO_FATAL_FAILURE(Search(*s, 9, clear_field + "\u00f6", 5));  // ö: Köln first
  s->SendKey("Right");
  EXPECT_TRUE(WaitForMark(*s, 9));  // then Schönes

  s->SendKey("F10");
  ASSERT_TRUE(WaitForBox(*s, 9, kNewLineHelp));
  s->Send("Gr\u00fc\u00dfe");  // Grüße
  s->SendKey("F10");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("tagfile.txt"), kTaglines +
                                          "Gr\x81\xe1"
                                          "e\r\n");
  EXPECT_EQ(dir_.Read("MSG.TMP"), std::string(kMessage) +
                                      "... *Gr\x81\xe1"
                                      "e*");
}

TEST_F(DialogsE2eTest, F10TwiceAddsTheTextToTheTagfileAsItIsAndTagsWithIt) {
  auto s = Start(kUntidy);
  s->SendKey("F10");
  ASSERT_TRUE(WaitForBox(*s, 3, kNewLineHelp)) << s->ScreenText();
  s->Send("a new one");
  ASSERT_TRUE(WaitForField(*s, 3, "a new one"));
  s->SendKey("F10");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("tagfile.txt"), kKept + "a new one\r\n");
  EXPECT_EQ(dir_.Read("MSG.TMP"), std::string(kMessage) + "... *a new one*");
}

TEST_F(DialogsE2eTest, F10ThenCrTagsWithTheTextWithoutStoringIt) {
  auto s = Start(kUntidy);
  s->SendKey("Down");
  ASSERT_TRUE(WaitForMark(*s, 4));
  // On the last visible row the box covers the frame's bottom border.
  s->SendKey("Down");
  ASSERT_TRUE(WaitForMark(*s, 5));
  s->SendKey("F10");
  ASSERT_TRUE(WaitForBox(*s, 5, kNewLineHelp)) << s->ScreenText();
  s->Send("just once");
  s->SendKey("Enter");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("tagfile.txt"), kUntidy);
  EXPECT_EQ(dir_.Read("MSG.TMP"), std::string(kMessage) + "... *just once*");
}

// An empty field, blanks or a ruler are no tagline: F10 stores nothing and
// the list stays, as it was, for another choice.
TEST_F(DialogsE2eTest, F10OfATextThatSaysNothingStoresNothingAndTheListStays) {
  for (const std::string typed : {"", "   ", "-----"}) {
    SCOPED_TRACE("[" + typed + "]");
    dir_.Write("MSG.TMP", kMessage);
    auto s = Start(kUntidy);
    s->SendKey("F10");
    ASSERT_TRUE(WaitForBox(*s, 3, kNewLineHelp)) << s->ScreenText();
    s->Send(typed);
    ASSERT_TRUE(WaitForField(*s, 3, typed));
    s->SendKey("F10");
    ASSERT_TRUE(WaitForMark(*s, 3)) << s->ScreenText();
    s->SendKey("Esc");
    EXPECT_TRUE(s->WaitExit().ExitedWith(0));
    EXPECT_EQ(dir_.Read("tagfile.txt"), kUntidy);
    EXPECT_EQ(dir_.Read("MSG.TMP"), kMessage);
  }
}

// Two users press F10 at the same moment on one tagfile: both lines are kept.
TEST_F(DialogsE2eTest, TwoKelmoStoringAtTheSameMomentBothKeepTheirLines) {
  constexpr int kRounds = 12;
  dir_.Write("tagfile.txt", kTaglines);
  std::string expected = kTaglines;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    dir_.Write("MSG1.TMP", kMessage);
    dir_.Write("MSG2.TMP", kMessage);
    std::unique_ptr<PtySession> sessions[] = {StartOn("MSG1.TMP"), StartOn("MSG2.TMP")};
    std::string typed[2];
    for (int i = 0; i < 2; ++i) {
      typed[i] = "round " + std::to_string(round) + " from kelmo " + std::to_string(i + 1);
      sessions[i]->SendKey("F10");
      ASSERT_TRUE(WaitForBox(*sessions[i], 3, kNewLineHelp)) << sessions[i]->ScreenText();
      sessions[i]->Send(typed[i]);
      ASSERT_TRUE(WaitForField(*sessions[i], 3, typed[i]));
    }
    sessions[0]->SendKey("F10");
    sessions[1]->SendKey("F10");
    for (auto& s : sessions) ASSERT_TRUE(s->WaitExit().ExitedWith(0)) << s->ScreenText();
    const std::string after = dir_.Read("tagfile.txt");
    // Either may have stored first.
    const std::string one_way = expected + typed[0] + "\r\n" + typed[1] + "\r\n";
    const std::string other_way = expected + typed[1] + "\r\n" + typed[0] + "\r\n";
    ASSERT_TRUE(after == one_way || after == other_way) << after;
    expected = after;
    EXPECT_EQ(dir_.Read("MSG1.TMP"), std::string(kMessage) + "... *" + typed[0] + "*");
    EXPECT_EQ(dir_.Read("MSG2.TMP"), std::string(kMessage) + "... *" + typed[1] + "*");
  }
}

// While the list is shown the user adds a line in an editor, which saves by
// writing a new file and renaming it over the old one; F10 keeps that line.
TEST_F(DialogsE2eTest, AnEditorsChangeWhileTheListIsShownIsKept) {
  auto s = Start(kTaglines);
  const std::string edited = "Written in the editor\r\n" + kTaglines;
  dir_.Write("edited.tmp", edited);
  std::filesystem::rename(dir_.Path() / "edited.tmp", dir_.Path() / "tagfile.txt");
  s->SendKey("F10");
  ASSERT_TRUE(WaitForBox(*s, 3, kNewLineHelp)) << s->ScreenText();
  s->Send("and one from kelmo");
  ASSERT_TRUE(WaitForField(*s, 3, "and one from kelmo"));
  s->SendKey("F10");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("tagfile.txt"), edited + "and one from kelmo\r\n");
}

// The glyphs of bytes 10, 13 and 26, pasted: a stored line holding one of
// them would end a line or the whole text when the tagfile is read again.
TEST_F(DialogsE2eTest, PastedGlyphsOfLineAndTextEndsAreNotTyped) {
  auto s = Start(kTaglines);
  s->SendKey("F10");
  ASSERT_TRUE(WaitForBox(*s, 3, kNewLineHelp)) << s->ScreenText();
  s->Send("a\u25d9b\u266ac\u2192d");  // a◙b♪c→d
  ASSERT_TRUE(WaitForField(*s, 3, "abcd")) << s->ScreenText();
  s->SendKey("F10");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("tagfile.txt"), kTaglines + "abcd\r\n");
}

}  // namespace

// In a shared folder another user's TEAM.TXT sits beside the user's own
// team.txt: the list, the store and the tagline are the user's own file's.
TEST_F(DialogsE2eTest, TheTagfileIsTheOneNamedAsWrittenEvenBesideAnUpperCaseRival) {
  dir_.Write("kelmo.cfg", "Taglines = team.txt\n");
  dir_.Write("team.txt", "mine\n");
  dir_.Write("TEAM.TXT", "theirs\r\n");
  auto s = Start("");
  EXPECT_EQ(RowPicture(*s, 3, 6, 11), "mine  ");
  // The window is drawn row by row: its bottom border may come a moment after the marker.
  EXPECT_TRUE(s->WaitUntil([&] { return RowPicture(*s, 4, 1, 80).find(" team.txt ") != std::string::npos; }))
      << s->ScreenText();
  s->SendKey("F10");
  ASSERT_TRUE(WaitForBox(*s, 3, kNewLineHelp)) << s->ScreenText();
  s->Send("ours too");
  ASSERT_TRUE(WaitForField(*s, 3, "ours too"));
  s->SendKey("F10");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("team.txt"), "mine\nours too\n");
  EXPECT_EQ(dir_.Read("TEAM.TXT"), "theirs\r\n");
  EXPECT_EQ(dir_.Read("MSG.TMP"), std::string(kMessage) + "... *ours too*");
}

// F10 typing as a UTF-8 keyboard sends it: stored in the tagfile's own set,
// where a plain ASCII tagfile takes the locale's; what that set cannot hold
// (the dash, the curly quotes in CP437) becomes its plain look-alike. The tagline then
// reaches the message, plain ASCII from the PC and so CP437, in its set.
TEST_F(DialogsE2eTest, F10TypingIsStoredInTheTagfilesSet) {
  const std::string typed = "Grüße — “typed” naïve";
  const std::string in_cp437 =
      "Gr\x81\xe1"
      "e - \"typed\" na\x8bve";
  const std::string utf8_into_cp437 =
      "Gr\x81\xe1"
      "e ? ?typed? na\x8bve";
  const struct {
    const char* What;
    std::string Tagfile;
    const char* Locale;
    std::string Shown, Stored, Appended;
  } cases[] = {
      {"UTF-8 tagfile", "Sch\xc3\xb6n\n", "C.UTF-8", typed, typed + "\n", utf8_into_cp437},
      {"CP437 tagfile", "Sch\x94n\r\n", "C.UTF-8", "Grüße - \"typed\" naïve", in_cp437 + "\r\n", in_cp437},
      {"plain ASCII tagfile in a UTF-8 locale", "plain\r\n", "C.UTF-8", typed, typed + "\r\n", utf8_into_cp437},
      {"plain ASCII tagfile in the C locale", "plain\n", "C", "Gruse - \"typed\" naive", in_cp437 + "\n", in_cp437},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    dir_.Write("MSG.TMP", kMessage);
    dir_.Write("tagfile.txt", c.Tagfile);
    PtyOptions options;
    options.Argv = {KelmoBinary(), "MSG.TMP"};
    options.Dir = dir_.Path();
    options.Env = {{"LC_ALL", c.Locale}};
    auto s = std::make_unique<PtySession>(std::move(options));
    // The frame's look differs by locale; the marked row does not.
    ASSERT_TRUE(s->WaitUntil([&] { return MarkedRow(*s) == 3; }) && s->WaitStill()) << s->ScreenText();
    s->SendKey("F10");
    ASSERT_TRUE(s->WaitUntil([&] { return ColourRow(*s, 3, 6, 75) == std::string(70, 'I'); })) << s->ScreenText();
    s->Send(typed);
    ASSERT_TRUE(s->WaitUntil([&] { return s->RowText(3).find(c.Shown + "  ") != std::string::npos; }))
        << s->ScreenText();
    s->SendKey("F10");
    EXPECT_TRUE(s->WaitExit().ExitedWith(0));
    EXPECT_EQ(dir_.Read("tagfile.txt"), c.Tagfile + c.Stored);
    EXPECT_EQ(dir_.Read("MSG.TMP"), std::string(kMessage) + "... *" + c.Appended + "*");
  }
}
