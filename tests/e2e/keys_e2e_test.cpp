// Keys as the terminals people use send them, on the real binary: whatever
// TERM says, a key sequence kelmo has no use for is ignored whole (it never
// ends the list as an ESC would), a sequence split by a slow link is still
// one key, a terminal that cannot place the cursor is refused, and the cursor
// keeps the user's own shape unless a dialog shows the editing mode.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pty_session.h"
#include "support/scratch_folder.h"

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kMessage = "Hello all,\r\n\r\nsee you on Thursday.\r\n";
constexpr std::string_view kTaglines = "first\r\nsecond\r\nLovely weather\r\nfourth\r\n";

// Ctrl-Right, Ctrl-Left, Shift-Up, Ctrl-Home and Alt-x as an xterm sends them:
// none of them is a key of the list or of the dialogs.
const std::string kModifiedKeys = "\033[1;5C\033[1;5D\033[1;2A\033[1;5H\033x";

const std::string kListHelp = "s-search";
const std::string kSearchHelp = "CR-accept  ESC-abord";
const std::string kNewLineHelp = "F10-accept/store";

class KeysE2eTest : public ::testing::Test {
 protected:
  KeysE2eTest() {
    dir_.Write("kelmo.cfg", "# defaults\r\n");
    dir_.Write("MSG.TMP", kMessage);
    dir_.Write("tagfile.txt", kTaglines);
  }

  std::unique_ptr<PtySession> Start(const std::string& term = "xterm-256color") {
    PtyOptions options;
    options.Argv = {KelmoBinary(), "MSG.TMP"};
    options.Dir = dir_.Path();
    options.Env = {{"TERM", term}};
    return std::make_unique<PtySession>(std::move(options));
  }

  std::string Tagged(std::string_view tagline) const {
    return std::string(kMessage) + "... *" + std::string(tagline) + "*";
  }

  ScratchFolder dir_;
};

TEST_F(KeysE2eTest, ModifiedKeysAreIgnoredUnderEveryTerminal) {
  for (const std::string term : {"xterm-256color", "screen", "linux", "vt100"}) {
    SCOPED_TRACE("TERM=" + term);
    {
      // In the list and in the search dialog: the list survives, the search
      // finds its tagline and Enter takes it.
      dir_.Write("MSG.TMP", kMessage);
      auto s = Start(term);
      ASSERT_TRUE(s->WaitForText(kListHelp)) << s->ScreenText();
      s->Send(kModifiedKeys);
      s->SendKey("Down");
      s->Send("s");
      ASSERT_TRUE(s->WaitForText(kSearchHelp)) << s->ScreenText();
      s->Send(kModifiedKeys);
      s->Send("lovely");
      s->SendKey("Enter");
      ASSERT_TRUE(s->WaitUntil([&] { return s->ScreenText().find(kSearchHelp) == std::string::npos; }));
      s->Send(kModifiedKeys);
      EXPECT_EQ(dir_.Read("MSG.TMP"), kMessage);
      s->SendKey("Enter");
      EXPECT_TRUE(s->WaitExit().ExitedWith(0));
      EXPECT_EQ(dir_.Read("MSG.TMP"), Tagged("Lovely weather"));
    }
    {
      // In the new-tagline dialog: the typed tagline is used once.
      dir_.Write("MSG.TMP", kMessage);
      auto s = Start(term);
      ASSERT_TRUE(s->WaitForText(kListHelp)) << s->ScreenText();
      s->SendKey("F10");
      ASSERT_TRUE(s->WaitForText(kNewLineHelp)) << s->ScreenText();
      s->Send("typed");
      s->Send(kModifiedKeys);
      s->Send(" one");
      s->SendKey("Enter");
      EXPECT_TRUE(s->WaitExit().ExitedWith(0));
      EXPECT_EQ(dir_.Read("MSG.TMP"), Tagged("typed one"));
      EXPECT_EQ(dir_.Read("tagfile.txt"), kTaglines);
    }
  }
}

// A slow link splits a key's bytes: 40 ms apart they are still one key.
TEST_F(KeysE2eTest, ASplitArrowIsOneKey) {
  auto s = Start();
  ASSERT_TRUE(s->WaitForText(kListHelp)) << s->ScreenText();
  s->Send("\033");
  std::this_thread::sleep_for(40ms);
  s->Send("[B");
  s->Send("\033[");
  std::this_thread::sleep_for(40ms);
  s->Send("B");
  s->SendKey("Enter");
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), Tagged("Lovely weather"));
}

TEST_F(KeysE2eTest, ATerminalThatCannotPlaceTheCursorIsRefused) {
  {
    auto s = Start("dumb");
    s->Send(KeySequence("Down") + KeySequence("Down") + "\r");
    EXPECT_TRUE(s->WaitExit().ExitedWith(0));
    // The terminal, still in its own mode, echoes the keys, before or after
    // kelmo's one line, as the two happen to race; kelmo wrote that line only.
    const std::string refusal =
        "kelmo: terminal type \"dumb\" cannot place the cursor: the screen cannot be shown and every key reads as "
        "ESC\r\n";
    EXPECT_NE(s->Output().find(refusal), std::string::npos) << s->Output();
    EXPECT_EQ(s->Output().find("kelmo"), s->Output().rfind("kelmo")) << s->Output();
    EXPECT_EQ(dir_.Read("MSG.TMP"), kMessage);
  }
  {
    // The silent pick needs no screen.
    dir_.Write("kelmo.cfg", "Shuffle = yes\r\nShuffleFiles = tagfile.txt\r\n");
    auto s = Start("dumb");
    EXPECT_TRUE(s->WaitExit().ExitedWith(0));
    EXPECT_EQ(s->Output(), "");
    EXPECT_EQ(dir_.Read("MSG.TMP").rfind(std::string(kMessage) + "... *", 0), 0u) << dir_.Read("MSG.TMP");
  }
}

// DECSCUSR, the sequence of terminfo's Ss and Se: ESC [ n SP q.
std::vector<std::string> ShapesSent(const PtySession& s) {
  static const std::regex kShape("\033\\[[0-9]* q");
  std::vector<std::string> sent;
  for (auto it = std::sregex_iterator(s.Output().begin(), s.Output().end(), kShape); it != std::sregex_iterator(); ++it)
    sent.push_back(it->str().substr(1));
  return sent;
}

TEST_F(KeysE2eTest, TheCursorShapeIsSentOnlyForTheEditor) {
  {
    // The failure screen leaves the cursor as the user has it.
    dir_.Write("kelmo.cfg", "Taglines = missing.txt\r\n");
    auto s = Start();
    ASSERT_TRUE(s->WaitForText("KELMO: Tagfile not found"));
    s->Send("x");
    EXPECT_TRUE(s->WaitExit().ExitedWith(0));
    EXPECT_EQ(ShapesSent(*s), std::vector<std::string>{});
    EXPECT_EQ(s->Output().find("\033[?25l"), std::string::npos) << "the cursor was hidden";
    dir_.Write("kelmo.cfg", "# defaults\r\n");
  }
  {
    // The list alone hides the cursor and sends no shape.
    auto s = Start();
    ASSERT_TRUE(s->WaitForText(kListHelp));
    s->SendKey("Esc");
    EXPECT_TRUE(s->WaitExit().ExitedWith(0));
    EXPECT_EQ(ShapesSent(*s), std::vector<std::string>{});
    EXPECT_TRUE(s->Cursor().Visible);
  }
  {
    // The editor shows insert (a blinking underline) and overwrite (a
    // blinking block); the end of the run resets the shape once.
    auto s = Start();
    ASSERT_TRUE(s->WaitForText(kListHelp));
    s->SendKey("F10");
    ASSERT_TRUE(s->WaitForText(kNewLineHelp));
    s->SendKey("Ins");
    s->Send("x");
    s->WaitStill();
    s->SendKey("Esc");
    ASSERT_TRUE(s->WaitUntil([&] { return s->ScreenText().find(kNewLineHelp) == std::string::npos; }));
    s->SendKey("Esc");
    EXPECT_TRUE(s->WaitExit().ExitedWith(0));
    EXPECT_EQ(ShapesSent(*s), (std::vector<std::string>{"[3 q", "[1 q", "[2 q"}));
    EXPECT_TRUE(s->Cursor().Visible);
    EXPECT_EQ(dir_.Read("MSG.TMP"), kMessage);
  }
}

}  // namespace
