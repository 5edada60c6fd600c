// Del, F4, F10 on a text already there, and the key help, on the real binary
// in a pseudo-terminal: the screen as the user sees it, and the tagfile and
// the message as they are left on disk, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "list_window.h"
#include "pty_session.h"
#include "screen_picture.h"
#include "support/scratch_folder.h"

namespace {

constexpr std::string_view kMessage = "Hello all,\r\n";
const std::string kLong = std::string(60, 'a') + std::string(40, 'b');

class TaglineEditE2eTest : public ::testing::Test {
 protected:
  TaglineEditE2eTest() {
    dir_.Write("kelmo.cfg", "# defaults\r\n");
    dir_.Write("MSG.TMP", kMessage);
  }

  std::unique_ptr<PtySession> Start() {
    PtyOptions options;
    options.Argv = {KelmoBinary(), "MSG.TMP"};
    options.Dir = dir_.Path();
    auto s = std::make_unique<PtySession>(std::move(options));
    EXPECT_TRUE(WaitForMark(*s, 3)) << s->ScreenText();
    return s;
  }

  // Moves the marker down `downs` rows from the first, then Del and y.
  static void DeleteAt(PtySession& s, int downs) {
    for (int i = 0; i < downs; ++i) s.SendKey("Down");
    ASSERT_TRUE(WaitForMark(s, 3 + downs)) << s.ScreenText();
    s.SendKey("Del");
    ASSERT_TRUE(WaitForMessage(s, 3 + downs, "Delete this tagline? (y/n)")) << s.ScreenText();
    s.Send("y");
  }

  void Leave(PtySession& s) {
    s.SendKey("Esc");
    EXPECT_TRUE(s.WaitExit().ExitedWith(0));
    EXPECT_EQ(dir_.Read("MSG.TMP"), kMessage);
  }

  ScratchFolder dir_;
};

struct DeleteCase {
  const char* What;
  std::string Before;
  int Downs;  // the marked tagline, counted from the first
  std::string After;
  std::string RowAfter;  // what the marked row shows after the delete
};

TEST_F(TaglineEditE2eTest, DelDeletesTheMarkedLineAndKeepsEveryOtherByte) {
  const DeleteCase cases[] = {
      {"CR LF",
       "one\r\n\r\ntwo\r\n" + kLong +
           "\r\nthree\r\n\x1a"
           "after\r\n",
       1,
       "one\r\n\r\n" + kLong +
           "\r\nthree\r\n\x1a"
           "after\r\n",
       kLong.substr(0, 70)},
      {"LF, the long line",
       "one\ntwo\n" + kLong +
           "\nthree\x1a"
           "after",
       2,
       "one\ntwo\nthree\x1a"
       "after",
       "three"},
      {"the last line, no line end", "one\r\ntwo\r\nthree", 2, "one\r\ntwo\r\n", "two"},
      {"a repeat: the marked copy", "same\r\nother\r\nsame\r\nend\r\n", 2, "same\r\nother\r\nend\r\n", "end"},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.What);
    dir_.Write("tagfile.txt", c.Before);
    auto s = Start();
    ASSERT_NO_FATAL_FAILURE(DeleteAt(*s, c.Downs));
    EXPECT_TRUE(s->WaitUntil([&] {
      const int row = MarkedRow(*s);
      return row != 0 && ListRow(*s, row) == c.RowAfter;
    })) << s->ScreenText();
    EXPECT_EQ(dir_.Read("tagfile.txt"), c.After);
    Leave(*s);
  }
}

// In a fortune file a tagline is an entry: Del takes the entry with the
// separator after it (the one before it, for the last entry), F4 and F10
// mend its one line; quotes, long lines and what follows a byte 26 stay.
TEST_F(TaglineEditE2eTest, DelAndF4InAFortuneFileKeepItsShapeByteForByte) {
  const std::string quote = "A quote that goes on\r\n" + kLong + "\r\n  -- Someone\r\n";
  // Four separators: with one entry fewer it is still a fortune file.
  const std::string head = "zero\r\n%%\r\none\r\n%%\r\n" + quote;
  const std::string before = head + "%%\r\ntwo\r\n%%\r\nthree\r\n\x1a%%\r\nafter\r\n";
  const DeleteCase cases[] = {
      {"an entry between", before, 2, head + "%%\r\nthree\r\n\x1a%%\r\nafter\r\n", "three"},
      {"the last entry", before, 3, head + "%%\r\ntwo\r\n\x1a%%\r\nafter\r\n", "two"},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.What);
    dir_.Write("tagfile.txt", c.Before);
    auto s = Start();
    ASSERT_EQ(ListRow(*s, 3), "zero");
    ASSERT_NO_FATAL_FAILURE(DeleteAt(*s, c.Downs));
    EXPECT_TRUE(s->WaitUntil([&] {
      const int row = MarkedRow(*s);
      return row != 0 && ListRow(*s, row) == c.RowAfter;
    })) << s->ScreenText();
    EXPECT_EQ(dir_.Read("tagfile.txt"), c.After);
    Leave(*s);
  }
  dir_.Write("tagfile.txt", before);
  auto s = Start();
  s->SendKey("Down");
  s->SendKey("Down");
  ASSERT_TRUE(WaitForMark(*s, 5));
  s->SendKey("F4");
  ASSERT_TRUE(WaitForField(*s, 5, "two")) << s->ScreenText();
  s->SendKey("End");
  s->Send(" and more");
  ASSERT_TRUE(WaitForField(*s, 5, "two and more")) << s->ScreenText();
  s->SendKey("F10");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0)) << s->ScreenText();
  EXPECT_EQ(dir_.Read("tagfile.txt"), head + "%%\r\ntwo and more\r\n%%\r\nthree\r\n\x1a%%\r\nafter\r\n");
  EXPECT_EQ(dir_.Read("MSG.TMP"), std::string(kMessage) + "... *two and more*");
}

// A nested level deletes from its own tagfile; the outer one stays as it was.
TEST_F(TaglineEditE2eTest, DelInANestedListChangesTheNestedFile) {
  const std::string outer = "outer one\r\n...[inner.tag]\r\nouter three\r\n";
  dir_.Write("tagfile.txt", outer);
  dir_.Write("inner.tag", "inner one\ninner two\ninner three\n");
  auto s = Start();
  s->SendKey("Down");
  ASSERT_TRUE(WaitForMark(*s, 4));
  s->SendKey("Enter");
  ASSERT_TRUE(s->WaitUntil([&] { return ListRow(*s, 3) == "inner one" && MarkedRow(*s) == 3; })) << s->ScreenText();
  ASSERT_NO_FATAL_FAILURE(DeleteAt(*s, 1));
  EXPECT_TRUE(s->WaitUntil([&] { return ListRow(*s, 4) == "inner three" && MarkedRow(*s) == 4; })) << s->ScreenText();
  EXPECT_EQ(dir_.Read("inner.tag"), "inner one\ninner three\n");
  EXPECT_EQ(dir_.Read("tagfile.txt"), outer);
  s->SendKey("Esc");  // back to the outer list, as it was
  EXPECT_TRUE(s->WaitUntil([&] { return ListRow(*s, 5) == "outer three" && MarkedRow(*s) == 4; })) << s->ScreenText();
  Leave(*s);
  EXPECT_EQ(dir_.Read("tagfile.txt"), outer);
}

// A full list (MaxTaglines of them) has no slot for a new tagline, but Del
// and F4 need none: the delete lets the next line of the file into the list.
TEST_F(TaglineEditE2eTest, DelAndF4WorkOnAFullList) {
  dir_.Write("kelmo.cfg", "MaxTaglines = 3\r\n");
  dir_.Write("tagfile.txt", "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n");
  auto s = Start();
  ASSERT_TRUE(s->WaitUntil([&] { return ListRow(*s, 5) == "three" && RowPicture(*s, 6, 5, 6) == "#="; }))
      << s->ScreenText();
  ASSERT_NO_FATAL_FAILURE(DeleteAt(*s, 1));
  ASSERT_TRUE(s->WaitUntil([&] { return ListRow(*s, 4) == "three" && ListRow(*s, 5) == "four"; })) << s->ScreenText();
  EXPECT_EQ(dir_.Read("tagfile.txt"), "one\r\nthree\r\nfour\r\nfive\r\n");
  s->SendKey("Down");
  ASSERT_TRUE(WaitForMark(*s, 5));
  s->SendKey("F4");
  ASSERT_TRUE(WaitForField(*s, 5, "four")) << s->ScreenText();
  s->Send("a ");
  s->SendKey("F10");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0)) << s->ScreenText();
  EXPECT_EQ(dir_.Read("tagfile.txt"), "one\r\nthree\r\na four\r\nfive\r\n");
  EXPECT_EQ(dir_.Read("MSG.TMP"), std::string(kMessage) + "... *a four*");
}

TEST_F(TaglineEditE2eTest, AnyKeyButYKeepsTheTagline) {
  dir_.Write("tagfile.txt", "one\r\ntwo\r\n");
  auto s = Start();
  for (const char* key : {"n", "Esc", "Enter"}) {
    s->SendKey("Del");
    ASSERT_TRUE(WaitForMessage(*s, 3, "Delete this tagline? (y/n)")) << s->ScreenText();
    std::string_view(key).size() == 1 ? s->Send(key) : s->SendKey(key);
    ASSERT_TRUE(WaitForMark(*s, 3)) << key << "\n" << s->ScreenText();
  }
  EXPECT_EQ(ListRow(*s, 3), "one");
  EXPECT_EQ(dir_.Read("tagfile.txt"), "one\r\ntwo\r\n");
  s->Send("Y");  // no key of the list
  Leave(*s);
  EXPECT_EQ(dir_.Read("tagfile.txt"), "one\r\ntwo\r\n");
}

// Another writer saved the file while the list was shown: nothing is
// removed, and the list shows the file as it is now.
TEST_F(TaglineEditE2eTest, ADeleteAfterTheFileChangedRemovesNothingAndReadsTheListAgain) {
  dir_.Write("tagfile.txt", "one\r\ntwo\r\nthree\r\n");
  auto s = Start();
  dir_.Write("tagfile.txt", "new\r\none\r\ntwo\r\nthree\r\n");
  ASSERT_NO_FATAL_FAILURE(DeleteAt(*s, 1));
  ASSERT_TRUE(WaitForMessage(*s, 4, "The tagfile has changed")) << s->ScreenText();
  s->Send("x");
  EXPECT_TRUE(s->WaitUntil([&] { return ListRow(*s, 3) == "new"; })) << s->ScreenText();
  EXPECT_EQ(ListRow(*s, 6), "three");
  EXPECT_EQ(dir_.Read("tagfile.txt"), "new\r\none\r\ntwo\r\nthree\r\n");
  Leave(*s);
}

// Two kelmo on one tagfile, each with the first tagline marked: the first
// deletes it; the second finds the file changed, shows the list as it is
// now, and its own delete then takes the next line, not one it never saw.
TEST_F(TaglineEditE2eTest, TwoKelmoDeletingTheSameLineRemoveItOnce) {
  dir_.Write("tagfile.txt", "one\r\ntwo\r\nthree\r\n");
  auto first = Start();
  auto second = Start();
  ASSERT_NO_FATAL_FAILURE(DeleteAt(*first, 0));
  ASSERT_NO_FATAL_FAILURE(DeleteAt(*second, 0));
  EXPECT_TRUE(first->WaitUntil([&] { return ListRow(*first, 3) == "two"; })) << first->ScreenText();
  ASSERT_TRUE(WaitForMessage(*second, 3, "The tagfile has changed")) << second->ScreenText();
  EXPECT_EQ(dir_.Read("tagfile.txt"), "two\r\nthree\r\n");
  second->Send("x");
  EXPECT_TRUE(second->WaitUntil([&] { return ListRow(*second, 3) == "two" && MarkedRow(*second) == 3; }))
      << second->ScreenText();
  ASSERT_NO_FATAL_FAILURE(DeleteAt(*second, 0));
  EXPECT_TRUE(second->WaitUntil([&] { return ListRow(*second, 3) == "three"; })) << second->ScreenText();
  EXPECT_EQ(dir_.Read("tagfile.txt"), "three\r\n");
  Leave(*first);
  Leave(*second);
}

struct EditCase {
  const char* What;
  std::string Before;
  std::string After;
};

// F4, End, " and more", F10: the line mended in place, the rest as it was,
// and the mended tagline in the message.
TEST_F(TaglineEditE2eTest, F4AndF10MendTheLineInTheFileAndTakeIt) {
  const EditCase cases[] = {
      {"CR LF",
       "one\r\ntwo\r\n" + kLong +
           "\r\n\x1a"
           "after",
       "one\r\ntwo and more\r\n" + kLong +
           "\r\n\x1a"
           "after"},
      {"LF, last line", "one\n" + kLong + "\ntwo", "one\n" + kLong + "\ntwo and more"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.What);
    dir_.Write("MSG.TMP", kMessage);
    dir_.Write("tagfile.txt", c.Before);
    auto s = Start();
    const int downs = c.Before.starts_with("one\r\n") ? 1 : 2;
    for (int i = 0; i < downs; ++i) s->SendKey("Down");
    ASSERT_TRUE(WaitForMark(*s, 3 + downs));
    s->SendKey("F4");
    ASSERT_TRUE(WaitForField(*s, 3 + downs, "two")) << s->ScreenText();
    s->SendKey("End");
    s->Send(" and more");
    ASSERT_TRUE(WaitForField(*s, 3 + downs, "two and more")) << s->ScreenText();
    s->SendKey("F10");
    EXPECT_TRUE(s->WaitExit().ExitedWith(0)) << s->ScreenText();
    EXPECT_EQ(dir_.Read("tagfile.txt"), c.After);
    EXPECT_EQ(dir_.Read("MSG.TMP"), std::string(kMessage) + "... *two and more*");
  }
}

TEST_F(TaglineEditE2eTest, F4ThenEnterUsesTheTextOnceAndEscChangesNothing) {
  dir_.Write("tagfile.txt", "one\r\ntwo\r\n");
  auto s = Start();
  s->SendKey("F4");
  ASSERT_TRUE(WaitForField(*s, 3, "one")) << s->ScreenText();
  s->Send("X");  // typed before the first character
  ASSERT_TRUE(WaitForField(*s, 3, "Xone"));
  s->SendKey("Esc");
  ASSERT_TRUE(WaitForMark(*s, 3)) << s->ScreenText();
  EXPECT_EQ(ListRow(*s, 3), "one");
  s->SendKey("F4");
  ASSERT_TRUE(WaitForField(*s, 3, "one")) << s->ScreenText();
  s->Send("only ");
  s->SendKey("Enter");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0)) << s->ScreenText();
  EXPECT_EQ(dir_.Read("tagfile.txt"), "one\r\ntwo\r\n");
  EXPECT_EQ(dir_.Read("MSG.TMP"), std::string(kMessage) + "... *only one*");
}

// F4 and F10 on a field that says nothing (blanks, a ruler, a fortune
// file's separator) store nothing: the tagline and the file stay.
TEST_F(TaglineEditE2eTest, F4StoresNoFieldThatSaysNothing) {
  const std::string before = "zero\n%\none\n%\ntwo\n%\nthree\n%\n";
  dir_.Write("tagfile.txt", before);
  auto s = Start();
  for (const char* text : {"   ", "%", "-----"}) {
    s->SendKey("F4");
    ASSERT_TRUE(WaitForField(*s, 3, "zero")) << s->ScreenText();
    s->SendKey("End");
    for (int i = 0; i < 4; ++i) s->SendKey("Backspace");
    s->Send(text);
    ASSERT_TRUE(WaitForField(*s, 3, text)) << s->ScreenText();
    s->SendKey("F10");
    ASSERT_TRUE(WaitForMark(*s, 3)) << text << "\n" << s->ScreenText();
    EXPECT_EQ(ListRow(*s, 3), "zero");
    EXPECT_EQ(dir_.Read("tagfile.txt"), before);
  }
  Leave(*s);
}

TEST_F(TaglineEditE2eTest, F4OnALineLongerThanShownIsRefused) {
  dir_.Write("tagfile.txt", kLong + "\r\ntwo\r\n");
  auto s = Start();
  s->SendKey("F4");
  ASSERT_TRUE(WaitForMessage(*s, 3, "Longer than shown: edit the file itself")) << s->ScreenText();
  s->Send("x");
  ASSERT_TRUE(WaitForMark(*s, 3)) << s->ScreenText();
  EXPECT_EQ(RowPicture(*s, 3, 6, 75), kLong.substr(0, 70));
  Leave(*s);
  EXPECT_EQ(dir_.Read("tagfile.txt"), kLong + "\r\ntwo\r\n");
}

// F10 on a text the tagfile holds already, blanks around it aside: nothing
// stored, a word why, and that tagline taken.
TEST_F(TaglineEditE2eTest, F10WithATextAlreadyThereStoresNothingAndTakesIt) {
  dir_.Write("tagfile.txt", "one\r\ntwo\r\nthree\r\n");
  auto s = Start();
  s->SendKey("F10");
  ASSERT_TRUE(s->WaitForText("F10-accept/store")) << s->ScreenText();
  s->Send("  two ");
  ASSERT_TRUE(WaitForField(*s, 3, "  two ")) << s->ScreenText();
  s->SendKey("F10");
  ASSERT_TRUE(WaitForMessage(*s, 4, "Already in the tagfile")) << s->ScreenText();
  s->Send("x");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0)) << s->ScreenText();
  EXPECT_EQ(dir_.Read("tagfile.txt"), "one\r\ntwo\r\nthree\r\n");
  EXPECT_EQ(dir_.Read("MSG.TMP"), std::string(kMessage) + "... *two*");
}

// F1 and ? show every key over the window until a key; then the window is
// back cell for cell, colours included, and that key did nothing else.
TEST_F(TaglineEditE2eTest, TheHelpBoxListsTheKeysAndWhatItCoveredComesBack) {
  std::string tagfile;
  for (int i = 1; i <= 30; ++i) tagfile += "Tagline " + std::to_string(i) + "\r\n";
  dir_.Write("tagfile.txt", tagfile);
  auto s = Start();
  s->SendKey("Down");
  ASSERT_TRUE(WaitForMark(*s, 4));
  ASSERT_TRUE(s->WaitStill());
  const std::string before = s->ScreenText();
  std::string colours;
  for (int row = 1; row <= 25; ++row) colours += ColourRow(*s, row, 1, 80) + "\n";
  for (const char* key : {"F1", "?"}) {
    std::string_view(key).size() == 1 ? s->Send(key) : s->SendKey(key);
    ASSERT_TRUE(s->WaitForText("this help, until a key")) << key << "\n" << s->ScreenText();
    // The box may come in more than one piece: each text is waited for.
    for (const char* text : {"Up Down PgUp PgDn Home End", "Enter", "Esc", "F10", "F4", "Del", "Backspace"})
      EXPECT_TRUE(s->WaitForText(text)) << text << "\n" << s->ScreenText();
    s->SendKey("End");  // taken by the box, not by the list
    EXPECT_TRUE(s->WaitUntil([&] { return s->ScreenText() == before; })) << key << "\n" << s->ScreenText();
    std::string now;
    for (int row = 1; row <= 25; ++row) now += ColourRow(*s, row, 1, 80) + "\n";
    EXPECT_EQ(now, colours) << key;
  }
  Leave(*s);
}

}  // namespace
