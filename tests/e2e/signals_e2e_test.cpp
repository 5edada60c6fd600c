// The real binary under the signals a hostile tester sends: whichever signal
// ends kelmo, wherever it comes (the list, a dialog, a read of a file with no
// end in sight), the terminal is given back first and no file is touched;
// ESC and Ctrl-C stop such a read too. And what reaches the terminal from a
// file name: no control character of any kind.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pty_session.h"
#include "support/scratch_folder.h"

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kMessage = "Hello all,\r\n\r\nsee you on Thursday.\r\n";
constexpr std::string_view kTaglines = "first\r\n...[big.txt] taglines without end\r\nthird\r\n";
// A file of 500 GB that takes no room: its read would go on for minutes. It
// starts with text, so that it is no binary file, which would not be read on.
constexpr std::uintmax_t kHugeFileSize = 500ull << 30;

const std::string kListHelp = "s-search";
const std::string kNewLineHelp = "F10-accept/store";

class SignalsE2eTest : public ::testing::Test {
 protected:
  SignalsE2eTest() {
    dir_.Write("kelmo.cfg", "# defaults\r\n");
    dir_.Write("tagfile.txt", kTaglines);
    std::string text;
    while (text.size() < 16 * 1024) text += "a tagline of text\r\n";
    dir_.Write("big.txt", text);
    std::filesystem::resize_file(dir_.Path() / "big.txt", kHugeFileSize);
  }

  std::unique_ptr<PtySession> Start() {
    dir_.Write("MSG.TMP", kMessage);
    PtyOptions options;
    options.Argv = {KelmoBinary(), "MSG.TMP"};
    options.Dir = dir_.Path();
    auto s = std::make_unique<PtySession>(std::move(options));
    EXPECT_TRUE(s->WaitForText(kListHelp)) << s->ScreenText();
    return s;
  }

  // Enter on the nested tagfile without end: kelmo reads it until stopped.
  static void StartLongRead(PtySession& s) {
    s.SendKey("Down");
    s.SendKey("Enter");
    std::this_thread::sleep_for(300ms);
  }

  // The terminal as it was before kelmo: its modes, the screen, the cursor.
  static void ExpectTerminalGivenBack(const PtySession& s) {
    const std::optional<termios> now = s.TtyModes();
    ASSERT_TRUE(now.has_value());
    const termios& before = s.ModesAtStart();
    EXPECT_EQ(now->c_lflag, before.c_lflag);
    EXPECT_EQ(now->c_iflag, before.c_iflag);
    EXPECT_EQ(now->c_oflag, before.c_oflag);
    EXPECT_EQ(now->c_cflag, before.c_cflag);
    EXPECT_EQ(std::memcmp(now->c_cc, before.c_cc, sizeof before.c_cc), 0);
    EXPECT_FALSE(s.AltScreen());
    EXPECT_TRUE(s.Cursor().Visible);
  }

  // The terminal as it was before kelmo, and every file as it was.
  void ExpectAllGivenBack(const PtySession& s) const {
    ExpectTerminalGivenBack(s);
    EXPECT_EQ(dir_.Read("MSG.TMP"), kMessage);
    EXPECT_EQ(dir_.Read("tagfile.txt"), kTaglines);
    EXPECT_EQ(std::filesystem::file_size(dir_.Path() / "big.txt"), kHugeFileSize);
  }

  ScratchFolder dir_;
};

::testing::AssertionResult KilledBy(const ExitStatus& status, int signal_number) {
  if (status.KilledBy(signal_number)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << (status.TimedOut ? "still running"
                                           : status.Exited ? "exited with "
                                                           : "killed by ")
                                       << (status.Exited ? status.Code : status.Signal);
}

TEST_F(SignalsE2eTest, EverySignalThatEndsKelmoGivesTheTerminalBack) {
  const struct {
    const char* Where;
    void (*Prepare)(PtySession&);
  } places[] = {
      {"in the list", [](PtySession&) {}},
      {"in the new-tagline dialog",
       [](PtySession& s) {
         s.SendKey("F10");
         ASSERT_TRUE(s.WaitForText(kNewLineHelp));
         s.Send("half a tagline");
       }},
      {"during a read without end", StartLongRead},
  };
  for (const auto& place : places) {
    for (int signal_number : {SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGTERM}) {
      SCOPED_TRACE(std::string(strsignal(signal_number)) + " " + place.Where);
      auto s = Start();
      place.Prepare(*s);
      s->Kill(signal_number);
      EXPECT_TRUE(KilledBy(s->WaitExit(2s), signal_number));
      ExpectAllGivenBack(*s);
    }
  }
}

TEST_F(SignalsE2eTest, EscOrCtrlCStopAReadWithoutEnd) {
  for (const std::string key : {"\033", "\x03"}) {
    SCOPED_TRACE(key == "\033" ? "ESC" : "Ctrl-C");
    {
      // The nested list ends as ESC ends it: the outer list is back.
      auto s = Start();
      StartLongRead(*s);
      s->Send(key);
      // The outer list stays on the screen under the nested read: given
      // time to come back, it then takes an ESC of its own.
      std::this_thread::sleep_for(300ms);
      ASSERT_TRUE(s->WaitForText("first")) << s->ScreenText();
      s->SendKey("Esc");
      EXPECT_TRUE(s->WaitExit(2s).ExitedWith(0));
      ExpectAllGivenBack(*s);
    }
    {
      // The signature is read before the message is opened: stopped, it
      // leaves the message as it was.
      dir_.Write("kelmo.cfg", "Signature = big.txt\r\n");
      auto s = Start();
      s->SendKey("Enter");
      std::this_thread::sleep_for(300ms);
      s->Send(key);
      EXPECT_TRUE(s->WaitExit(2s).ExitedWith(0));
      ExpectAllGivenBack(*s);
      dir_.Write("kelmo.cfg", "# defaults\r\n");
    }
  }
}

// A read that blocks in the kernel (here one on a pipe that nobody writes,
// through a preloaded read) ends as well: ESC and Ctrl-C give back the outer
// list, or end the run with nothing written when the first tagfile is the
// one read; SIGTERM ends the run. The terminal is given back each time.
TEST_F(SignalsE2eTest, ABlockedReadEndsOnEscCtrlCAndSigterm) {
  std::filesystem::create_symlink(KELMO_BLOCK_READ, dir_.Path() / "block_read.so");
  dir_.Write("blocks.txt", "never read\r\n");
  const std::string nested = "first\r\n...[blocks.txt] a read that blocks\r\nthird\r\n";
  auto start = [&](const std::string& config, bool wait_for_list) {
    dir_.Write("kelmo.cfg", config);
    dir_.Write("tagfile.txt", nested);
    dir_.Write("MSG.TMP", kMessage);
    PtyOptions options;
    options.Argv = {KelmoBinary(), "MSG.TMP"};
    options.Dir = dir_.Path();
    options.Env = {{"LD_PRELOAD", "./block_read.so"}, {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
    auto s = std::make_unique<PtySession>(std::move(options));
    if (wait_for_list) {
      EXPECT_TRUE(s->WaitForText(kListHelp)) << s->ScreenText();
    }
    return s;
  };
  auto given_back = [&](const PtySession& s) {
    ExpectTerminalGivenBack(s);
    EXPECT_EQ(dir_.Read("MSG.TMP"), kMessage);
    EXPECT_EQ(dir_.Read("blocks.txt"), "never read\r\n");
  };
  for (const std::string key : {"\033", "\x03"}) {
    SCOPED_TRACE(key == "\033" ? "ESC" : "Ctrl-C");
    {
      auto s = start("# defaults\r\n", true);
      StartLongRead(*s);
      s->Send(key);
      std::this_thread::sleep_for(300ms);
      ASSERT_TRUE(s->WaitForText("first")) << s->ScreenText();
      s->SendKey("Esc");
      EXPECT_TRUE(s->WaitExit(2s).ExitedWith(0));
      given_back(*s);
    }
    {
      // The first tagfile blocks: the full screen has started for it.
      auto s = start("Taglines = blocks.txt\r\n", false);
      std::this_thread::sleep_for(300ms);
      s->Send(key);
      EXPECT_TRUE(s->WaitExit(2s).ExitedWith(0));
      given_back(*s);
    }
  }
  for (const bool first : {false, true}) {
    SCOPED_TRACE(first ? "SIGTERM, the first tagfile" : "SIGTERM, a nested tagfile");
    auto s = start(first ? "Taglines = blocks.txt\r\n" : "# defaults\r\n", !first);
    if (!first) StartLongRead(*s);
    std::this_thread::sleep_for(300ms);
    s->Kill(SIGTERM);
    EXPECT_TRUE(KilledBy(s->WaitExit(2s), SIGTERM));
    given_back(*s);
  }
}

TEST_F(SignalsE2eTest, KeysTypedDuringAShortReadStillCount) {
  // A nested tagfile long enough to be watched while it is read, but read
  // at once: the keys typed right after Enter are the nested list's.
  dir_.Write("tagfile.txt", "first\r\n...[small.txt] more\r\n");
  std::string small(4 << 20, '\r');  // empty lines, which the list skips
  for (int i = 1; i <= 900; ++i) small += "small tagline " + std::to_string(i) + "\r\n";
  dir_.Write("small.txt", small);
  auto s = Start();
  s->Send(KeySequence("Down") + KeySequence("Enter") + KeySequence("Down") + KeySequence("Down") +
          KeySequence("Enter"));
  EXPECT_TRUE(s->WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("MSG.TMP"), std::string(kMessage) + "... *small tagline 3*");
}

TEST_F(SignalsE2eTest, ACrashGivesTheTerminalBackAndDiesOfItsSignal) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reports a crash itself";
#endif
  for (int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP}) {
    SCOPED_TRACE(strsignal(signal_number));
    auto s = Start();
    s->Kill(signal_number);
    EXPECT_TRUE(KilledBy(s->WaitExit(2s), signal_number));
    ExpectAllGivenBack(*s);
  }
}

TEST_F(SignalsE2eTest, AFileGrownPastTheSizeLimitIsAWriteError) {
  dir_.Write("kelmo.cfg", "Shuffle = yes\r\nShuffleFiles = tagfile.txt\r\n");
  const std::string message(4096, 'x');
  dir_.Write("MSG.TMP", message);
  PtyOptions options;
  // One block of 512 or 1024 bytes, as the shell counts them: the message is longer.
  options.Argv = {"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\" MSG.TMP", KelmoBinary()};
  options.Dir = dir_.Path();
  const DetachedRun run = RunWithoutTerminal(options);
  EXPECT_TRUE(run.Status.ExitedWith(101)) << run.Status.Code << " " << run.Status.Signal;
  EXPECT_EQ(run.Err, "Runtime error 101 at TagMessage (MSG.TMP)\n");
  EXPECT_EQ(dir_.Read("MSG.TMP"), message);
}

TEST_F(SignalsE2eTest, NoControlCharacterOfAFileNameReachesTheTerminal) {
  // ESC, BEL, U+009B (CSI), U+0085 (NEL) and U+202E (right-to-left override,
  // which would show the name's end backwards) in a message name that does
  // not exist.
  const std::string name =
      "M\x1b[2J\x07\xc2\x9b"
      "31m\xc2\x85\xc3\xa4\xe2\x80\xae.TMP";
  PtyOptions options;
  options.Argv = {KelmoBinary(), name};
  options.Dir = dir_.Path();
  const DetachedRun run = RunWithoutTerminal(options);
  EXPECT_TRUE(run.Status.ExitedWith(2));
  EXPECT_EQ(run.Err, "Runtime error 2 at IsMessageTagged (M?[2J??31m?\xc3\xa4?.TMP)\n");
}

}  // namespace
