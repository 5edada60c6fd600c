// The keys and screens a user brings from other full-screen programs, on the
// real binary in a pseudo-terminal: Ctrl-C ends what ESC ends, Ctrl-Z
// suspends kelmo under a shell with job control and `fg` brings it back
// whole.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pty_session.h"
#include "screen_picture.h"
#include "support/scratch_folder.h"
#include "support/taglines.h"

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kMessage = "Hello all,\r\n\r\nsee you on Thursday.\r\n";
const std::string kListHelp = "s-search";
const std::string kNewLineHelp = "F10-accept/store";

class HabitsE2eTest : public ::testing::Test {
 protected:
  HabitsE2eTest() {
    dir_.Write("kelmo.cfg", "ColorShadow = 8\r\n");
    dir_.Write("tagfile.txt", TagfileBytes(NumberedTaglines(30)));
    dir_.Write("MSG.TMP", kMessage);
  }

  std::unique_ptr<PtySession> Start(std::vector<std::string> argv,
                                    std::vector<std::pair<std::string, std::string>> env = {}) {
    PtyOptions options;
    options.Argv = std::move(argv);
    options.Dir = dir_.Path();
    options.Env = std::move(env);
    return std::make_unique<PtySession>(std::move(options));
  }

  std::unique_ptr<PtySession> StartKelmo() {
    auto s = Start({KelmoBinary(), "MSG.TMP"});
    EXPECT_TRUE(s->WaitForText(kListHelp) && s->WaitStill()) << s->ScreenText();
    return s;
  }

  std::string Tagged(const std::string& tagline) const { return std::string(kMessage) + "... *" + tagline + "*"; }

  ScratchFolder dir_;
};

// Ctrl-C in the input line cancels the dialog, and in the list ends it: the
// message is left as it was.
TEST_F(HabitsE2eTest, CtrlCDoesWhatEscDoesWhereItIsPressed) {
  auto s = StartKelmo();
  s->SendKey("F10");
  ASSERT_TRUE(s->WaitForText(kNewLineHelp)) << s->ScreenText();
  s->Send("typed");
  ASSERT_TRUE(s->WaitForText("typed"));
  s->Send("\x03");
  ASSERT_TRUE(s->WaitUntil([&] { return s->ScreenText().find(kNewLineHelp) == std::string::npos; })) << s->ScreenText();
  EXPECT_TRUE(s->WaitExit(300ms).TimedOut);  // the list goes on
  s->Send("\x03");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), kMessage);
  EXPECT_EQ(dir_.Read("tagfile.txt"), TagfileBytes(NumberedTaglines(30)));
}

// Under a shell with job control, Ctrl-Z gives the terminal back and stops
// kelmo; `fg` shows the same screen as before, in the list and in a dialog,
// and the next Enter tags.
TEST_F(HabitsE2eTest, CtrlZSuspendsUnderAShellAndFgBringsTheScreenBackWhole) {
  auto s = Start({"/bin/bash", "--norc", "--noprofile", "-i"}, {{"PS1", "shell$ "}});
  ASSERT_TRUE(s->WaitForText("shell$")) << s->ScreenText();
  // Quoted for the shell: the build folder's path may hold a space.
  s->Send(std::string("'").append(KelmoBinary()).append("' MSG.TMP\r"));
  ASSERT_TRUE(s->WaitForText(kListHelp) && s->WaitStill()) << s->ScreenText();
  s->SendKey("Down");
  s->SendKey("Down");
  ASSERT_TRUE(s->WaitStill());
  const Picture list = Shown(*s);

  s->Send("\x1a");
  ASSERT_TRUE(s->WaitForText("Stopped")) << s->ScreenText();
  EXPECT_FALSE(s->AltScreen());
  EXPECT_TRUE(s->Cursor().Visible);
  s->Send("fg\r");
  EXPECT_TRUE(s->WaitUntil([&] { return Shown(*s) == list; })) << s->ScreenText();
  EXPECT_TRUE(s->AltScreen());
  EXPECT_FALSE(s->Cursor().Visible);

  // In a dialog: the box and the typed text come back with the cursor in the field.
  s->SendKey("F10");
  s->Send("abc");
  ASSERT_TRUE(s->WaitForText("abc") && s->WaitStill()) << s->ScreenText();
  const Picture dialog = Shown(*s);
  const CursorState cursor = s->Cursor();
  s->Send("\x1a");
  ASSERT_TRUE(s->WaitUntil([&] { return !s->AltScreen(); })) << s->ScreenText();
  s->Send("fg\r");
  EXPECT_TRUE(s->WaitUntil([&] { return Shown(*s) == dialog; })) << s->ScreenText();
  EXPECT_TRUE(s->Cursor().Visible);
  EXPECT_EQ(s->Cursor().Col, cursor.Col);
  EXPECT_EQ(s->Cursor().Row, cursor.Row);
  s->SendKey("Esc");
  EXPECT_TRUE(s->WaitUntil([&] { return Shown(*s) == list; })) << s->ScreenText();

  s->SendKey("Enter");
  EXPECT_TRUE(s->WaitUntil([&] { return dir_.Read("MSG.TMP") == Tagged("Tagline 3"); })) << dir_.Read("MSG.TMP");
  ASSERT_TRUE(s->WaitForText("shell$")) << s->ScreenText();
  s->Send("exit\r");
  EXPECT_TRUE(s->WaitExit().Exited);
}

// Started as the session's leader, with no shell to continue it, kelmo would
// never be woken again: Ctrl-Z does nothing there, and the list goes on.
TEST_F(HabitsE2eTest, CtrlZWithNoShellToComeBackToDoesNothing) {
  auto s = StartKelmo();
  const Picture list = Shown(*s);
  const std::size_t sent = s->BytesReceived();
  s->Send("\x1a");
  EXPECT_TRUE(s->WaitExit(500ms).TimedOut);
  EXPECT_EQ(s->BytesReceived(), sent);  // not even given back for a moment
  EXPECT_TRUE(s->AltScreen());
  EXPECT_EQ(Shown(*s), list);
  s->SendKey("Enter");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), Tagged("Tagline 1"));
}

// A tagfile name longer than the frame fills the bottom border's row to its
// last column and no further: the row below keeps the background colour.
TEST_F(HabitsE2eTest, ALongTagfileNameStaysInTheBottomBordersRow) {
  const std::string name = std::string(91, 'n') + ".txt";
  dir_.Write(name, TagfileBytes(NumberedTaglines(30)));
  dir_.Write("kelmo.cfg", "ColorShadow = 8\r\nTaglines = " + name + "\r\n");
  auto s = StartKelmo();
  // 97 cells from column -7: columns 1 to 80 show the name's characters 8 to 87.
  EXPECT_EQ(RowPicture(*s, 24, 1, 80), name.substr(7, 80));
  EXPECT_EQ(ColourRow(*s, 24, 1, 80), std::string(80, 'F'));
  EXPECT_EQ(RowPicture(*s, 25, 1, 80), "     " + std::string(72, '^') + "   ");
  EXPECT_EQ(ColourRow(*s, 25, 1, 80), "BBBBB" + std::string(72, 'S') + "BBB");
  s->SendKey("Esc");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
}

// A terminal without an alternate screen (the Linux console) keeps what
// was drawn on it: kelmo clears it when it ends, whether a tagline was taken
// or not.
TEST_F(HabitsE2eTest, WithoutAnAlternateScreenTheWindowIsClearedAtTheEnd) {
  for (const char* key : {"Esc", "Enter"}) {
    SCOPED_TRACE(key);
    dir_.Write("MSG.TMP", kMessage);
    auto s = Start({KelmoBinary(), "MSG.TMP"}, {{"TERM", "linux"}});
    ASSERT_TRUE(s->WaitForText(kListHelp) && s->WaitStill()) << s->ScreenText();
    EXPECT_FALSE(s->AltScreen());
    s->SendKey(key);
    EXPECT_TRUE(s->WaitExit().ExitedWith(0));
    EXPECT_EQ(s->ScreenText().find_first_not_of(" \n"), std::string::npos) << s->ScreenText();
    // The terminal's own colours, or the console's light grey on black.
    EXPECT_TRUE(AttributeAt(*s, 40, 12) == -1 || AttributeAt(*s, 40, 12) == 7) << AttributeAt(*s, 40, 12);
    EXPECT_TRUE(s->Cursor().Visible);
  }
  EXPECT_EQ(dir_.Read("MSG.TMP"), Tagged("Tagline 1"));
}

// A terminal that cannot hide the cursor (a VT100) shows it at the start of
// the marked row, in the list and after the marker moves; in the input line
// it stands in the field as everywhere.
TEST_F(HabitsE2eTest, ACursorThatCannotBeHiddenRestsAtTheStartOfTheMarkedRow) {
  auto s = Start({KelmoBinary(), "MSG.TMP"}, {{"TERM", "vt100"}});
  ASSERT_TRUE(s->WaitForText(kListHelp) && s->WaitStill()) << s->ScreenText();
  const auto cursor_at = [&](int col, int row) {
    return s->WaitUntil([&] { return s->Cursor().Col == col && s->Cursor().Row == row; }, 3s);
  };
  EXPECT_TRUE(cursor_at(6, 3)) << s->Cursor().Col << "," << s->Cursor().Row;
  s->SendKey("Down");
  s->SendKey("Down");
  EXPECT_TRUE(cursor_at(6, 5)) << s->Cursor().Col << "," << s->Cursor().Row;
  s->SendKey("F10");
  s->Send("ab");
  EXPECT_TRUE(cursor_at(8, 5)) << s->Cursor().Col << "," << s->Cursor().Row;
  s->SendKey("Esc");
  EXPECT_TRUE(cursor_at(6, 5)) << s->Cursor().Col << "," << s->Cursor().Row;
  s->SendKey("Enter");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), Tagged("Tagline 3"));
}

}  // namespace
