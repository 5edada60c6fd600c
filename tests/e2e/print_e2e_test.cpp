// kelmo --print on the real binary, as a reader's signature command runs it:
// standard output is the reader's, the terminal is left alone, and the
// settings come from the config folder of a private HOME.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "pty_session.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class PrintE2eTest : public ::testing::Test {
 protected:
  PrintE2eTest() {
    fs::create_directories(dir_.Path() / "config/kelmo");
    fs::create_directories(dir_.Path() / "home");
  }

  void Config(std::string_view lines) const { dir_.Write("config/kelmo/kelmo.cfg", lines); }
  void InConfigFolder(std::string_view name, std::string_view bytes) const {
    dir_.Write("config/kelmo/" + std::string(name), bytes);
  }

  PtyOptions Options(std::vector<std::string> args = {}, std::string_view locale = "C.UTF-8") const {
    PtyOptions options;
    options.Argv = {KelmoBinary(), "--print"};
    options.Argv.insert(options.Argv.end(), args.begin(), args.end());
    options.Dir = dir_.Path();
    options.Env = {{"HOME", (dir_.Path() / "home").string()},
                   {"XDG_CONFIG_HOME", (dir_.Path() / "config").string()},
                   {"XDG_STATE_HOME", (dir_.Path() / "state").string()},
                   {"LC_ALL", std::string(locale)}};
    return options;
  }

  // One run: exit 0, and what it printed.
  std::string Print(std::vector<std::string> args = {}, std::string_view locale = "C.UTF-8") const {
    const DetachedRun run = RunWithoutTerminal(Options(std::move(args), locale));
    EXPECT_TRUE(run.Status.ExitedWith(0)) << run.Err;
    EXPECT_EQ(run.Err, "");
    return run.Out;
  }

  ScratchFolder dir_;
};

TEST_F(PrintE2eTest, TheLineInUtf8OrInAsciiLookAlikes) {
  const struct {
    const char* Why;
    std::string_view Tagfile;
    const char* Locale;
    const char* Printed;
  } cases[] = {
      {"UTF-8 tagfile, UTF-8 locale", "Grüße aus Köln (sonst nichts)\n", "C.UTF-8",
       "... +Grüße aus Köln (sonst nichts).+\n"},
      {"UTF-8 tagfile, C locale", "Grüße aus Köln (sonst nichts)\n", "C", "... +Gruse aus Koln (sonst nichts).+\n"},
      {"CP437 tagfile, UTF-8 locale",
       "Gr\x81\xE1"
       "e \xC4 \x01\r\n",
       "C.UTF-8", "... +Grüße ─ ☺+\n"},
      {"CP437 tagfile, C locale",
       "Gr\x81\xE1"
       "e \xC4 \x01\r\n",
       "C", "... +Gruse - o+\n"},
      {"typographic, UTF-8 locale", "“Quoted” – it’s … there\n", "C.UTF-8", "... +“Quoted” – it’s … there+\n"},
      {"typographic, C locale", "“Quoted” – it’s … there\n", "C", "... +\"Quoted\" - it's ... there+\n"},
      {"no look-alike", "Smile \xF0\x9F\x98\x80 and \xE2\x9C\xB1\n", "POSIX", "... +Smile ? and ?+\n"},
  };
  Config("MarkSign = +\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    InConfigFolder("tagfile.txt", c.Tagfile);
    EXPECT_EQ(Print({}, c.Locale), c.Printed);
  }
}

// A reader runs the command with its own terminal still there: nothing may
// reach it, neither a screen nor a changed mode.
TEST_F(PrintE2eTest, TheTerminalIsNeverOpened) {
  InConfigFolder("tagfile.txt", "Only this\n");
  PtyOptions options = Options();
  options.StdoutPath = (dir_.Path() / "signature").string();
  PtySession s(options);
  EXPECT_TRUE(s.WaitExit().ExitedWith(0));
  EXPECT_EQ(s.Output(), "");
  EXPECT_FALSE(s.AltScreen());
  const std::optional<termios> after = s.TtyModes();
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->c_lflag, s.ModesAtStart().c_lflag);
  EXPECT_EQ(dir_.Read("signature"), "... *Only this*\n");
}

// Shuffle says nothing here: the shuffle files when one matches, else Taglines.
TEST_F(PrintE2eTest, AlwaysTheSilentPick) {
  InConfigFolder("tagfile.txt", "From the tagfile\n");
  InConfigFolder("a.tag", "From a shuffle file\n");
  const struct {
    const char* Config;
    const char* Printed;
  } cases[] = {
      {"", "... *From a shuffle file*\n"},
      {"Shuffle = yes\r\n", "... *From a shuffle file*\n"},
      {"ShuffleFiles = *.none\r\n", "... *From the tagfile*\n"},
      {"Shuffle = yes\r\nShuffleFiles = *.none\r\n", "... *From the tagfile*\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Config);
    Config(c.Config);
    for (int run = 0; run < 3; ++run) EXPECT_EQ(Print(), c.Printed);
  }
  // --config and --set go with it, and a kelmo.cfg of the current folder is
  // no more read than for --tag.
  dir_.Write("kelmo.cfg", "ShuffleFiles = *.none\r\n");
  dir_.Write("other.cfg", "MarkSign = +\r\nShuffleFiles = *.none\r\nTaglines = config/kelmo/tagfile.txt\r\n");
  Config("");
  EXPECT_EQ(Print(), "... *From a shuffle file*\n");
  EXPECT_EQ(Print({"--config", "other.cfg"}), "... +From the tagfile+\n");
  EXPECT_EQ(Print({"--config", "other.cfg", "--set", "MarkSign=", "--set", "ShuffleFiles=config/kelmo/*.tag"}),
            "... From a shuffle file\n");
}

// By weight TAGLINE a file without taglines is never the one drawn; by
// FILE it is as likely as the others, and nothing is printed then.
TEST_F(PrintE2eTest, ShuffleWeightAndFortuneFilesCountAsInTheSilentPick) {
  InConfigFolder("a.tag", "%\nOne line\n%\nAn entry of\ntwo lines\n%\n");
  InConfigFolder("b.tag", "");
  Config("ShuffleWeight = tagline\r\n");
  for (int run = 0; run < 8; ++run) EXPECT_EQ(Print(), "... *One line*\n");
  Config("ShuffleWeight = file\r\n");
  std::set<std::string> printed;
  for (int run = 0; run < 40 && printed.size() < 2; ++run) printed.insert(RunWithoutTerminal(Options()).Out);
  EXPECT_EQ(printed, (std::set<std::string>{"", "... *One line*\n"}));
}

TEST_F(PrintE2eTest, NoRepeatCountsWhatWasPrinted) {
  Config("NoRepeat = 3\r\n");
  InConfigFolder("tagfile.txt", "Tagline 1\nTagline 2\nTagline 3\nTagline 4\n");
  std::vector<std::string> printed;
  for (int run = 0; run < 5; ++run) printed.push_back(Print());
  EXPECT_EQ(
      std::set<std::string>(printed.begin(), printed.begin() + 4),
      (std::set<std::string>{"... *Tagline 1*\n", "... *Tagline 2*\n", "... *Tagline 3*\n", "... *Tagline 4*\n"}));
  EXPECT_EQ(printed[4], printed[0]);
  // A tagged message keeps away from the printed ones too.
  dir_.Write("reply", "Hi\n");
  const DetachedRun tag = RunWithoutTerminal([&] {
    PtyOptions options = Options();
    options.Argv = {KelmoBinary(), "--set", "Shuffle=yes", "--tag", "reply"};
    return options;
  }());
  EXPECT_TRUE(tag.Status.ExitedWith(0)) << tag.Err;
  EXPECT_EQ("Hi\n" + printed[1].substr(0, printed[1].size() - 1), dir_.Read("reply"));
}

TEST_F(PrintE2eTest, NothingToPickIsOneLineOnStandardError) {
  const struct {
    const char* Why;
    const char* Tagfile;  // nullptr: none
  } cases[] = {
      {"no tagfile", nullptr},
      {"an empty tagfile", ""},
      {"only nested tagfiles", "...[other.txt] more\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    fs::remove(dir_.Path() / "config/kelmo/tagfile.txt");
    if (c.Tagfile != nullptr) InConfigFolder("tagfile.txt", c.Tagfile);
    const DetachedRun run = RunWithoutTerminal(Options());
    EXPECT_TRUE(run.Status.ExitedWith(0));
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "kelmo: no tagline to pick\n");
  }
}

TEST_F(PrintE2eTest, AFailedWriteIsAWriteErrorAndNotRemembered) {
  Config("NoRepeat = 1\r\n");
  InConfigFolder("tagfile.txt", "Only this\n");
  PtyOptions options = Options();
  options.StdoutPath = "/dev/full";
  const DetachedRun run = RunWithoutTerminal(options);
  EXPECT_TRUE(run.Status.ExitedWith(101));
  EXPECT_EQ(run.Err, "Runtime error 101 at PrintTagline (standard output)\n");
  EXPECT_FALSE(fs::exists(dir_.Path() / "state/kelmo/recent"));
}

TEST_F(PrintE2eTest, WithoutMemoryForTheListOneLineAndNoScreen) {
  InConfigFolder("tagfile.txt", "Only this\n");
  // The loader splits LD_PRELOAD at spaces, which the build folder's path may
  // hold: the library is preloaded through a link in the current folder.
  fs::create_symlink(KELMO_REFUSE_LIST_BLOCK, dir_.Path() / "refuse_list_block.so");
  PtyOptions options = Options();
  options.Argv[0] = KELMO_SHARED_RUNTIME;
  options.Env.emplace_back("LD_PRELOAD", "./refuse_list_block.so");
  options.Env.emplace_back("ASAN_OPTIONS", "detect_leaks=1:verify_asan_link_order=0");
  options.StdoutPath = (dir_.Path() / "signature").string();
  PtySession s(options);
  EXPECT_TRUE(s.WaitExit().ExitedWith(0));
  EXPECT_EQ(s.Output(), "kelmo: not enough memory for the tagfile\r\n");
  EXPECT_FALSE(s.AltScreen());
  EXPECT_EQ(dir_.Read("signature"), "");
}

}  // namespace
