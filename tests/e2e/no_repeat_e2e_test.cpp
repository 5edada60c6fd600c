// NoRepeat on the real binary: the taglines written lately are remembered
// from one run to the next, in a private HOME and state folder, and the
// random picks keep away from them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "pty_session.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMessage = "Hello\r\n";
constexpr std::string_view kFourTaglines = "Tagline 1\r\nTagline 2\r\nTagline 3\r\nTagline 4\r\n";

// Keeps the permission bits with setuid, setgid and sticky and drops the file type, so a folder of
// mode 0700 compares equal to 0700u. A failed stat() fails the test and gives 0, as `info` starts
// zeroed.
mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

class NoRepeatE2eTest : public ::testing::Test {
 protected:
  // Only `home` is made here. `state` is left to the program, so that a test can tell from its
  // existence whether anything was remembered.
  NoRepeatE2eTest() {
    fs::create_directories(dir_.Path() / "home");
    dir_.Write("tagfile.txt", kFourTaglines);
  }

  void Config(std::string_view lines) const {
    dir_.Write("kelmo.cfg", "Taglines = tagfile.txt\r\n" + std::string(lines));
  }

  // HOME and the state folder both lie in the scratch folder: runs within one test share their
  // memory, and the user's own state is not touched.
  PtyOptions Options() const {
    PtyOptions options;
    options.Argv = {KelmoBinary(), "--config", "kelmo.cfg", "--tag", "MSG.TMP"};
    options.Dir = dir_.Path();
    options.Env = {{"HOME", (dir_.Path() / "home").string()}, {"XDG_STATE_HOME", (dir_.Path() / "state").string()}};
    return options;
  }

  // One silent run on a fresh message: the tagline it wrote.
  std::string SilentRun() const {
    dir_.Write("MSG.TMP", kMessage);
    const DetachedRun run = RunWithoutTerminal(Options());
    EXPECT_TRUE(run.Status.ExitedWith(0));
    EXPECT_EQ(run.Err, "");
    return Tagline();
  }

  // The text between the marks. For "Hello\r\n... *Tagline 2*" `start` is 12 characters and the
  // message 22, so substr(12, 9) gives "Tagline 2". Any other shape comes back as a note that
  // equals no tagline and shows the message in the failure.
  std::string Tagline() const {
    const std::string message = dir_.Read("MSG.TMP");
    const std::string start = std::string(kMessage) + "... *";
    if (!message.starts_with(start) || !message.ends_with("*")) return "(not tagged: " + message + ")";
    return message.substr(start.size(), message.size() - start.size() - 1);
  }

  fs::path StateFile() const { return dir_.Path() / "state/kelmo/recent"; }

  ScratchFolder dir_;
};

TEST_F(NoRepeatE2eTest, SilentRunsGiveEveryTaglineOnceThenTheOldestAgain) {
  Config("Shuffle = yes\r\nNoRepeat = 3\r\n");
  std::vector<std::string> picked;
  // With three of four taglines remembered, the fourth run has one left to pick. The fifth finds
  // runs 2 to 4 remembered, which leaves the first pick.
  for (int run = 0; run < 5; ++run) picked.push_back(SilentRun());
  EXPECT_EQ(std::set<std::string>(picked.begin(), picked.begin() + 4),
            (std::set<std::string>{"Tagline 1", "Tagline 2", "Tagline 3", "Tagline 4"}));
  EXPECT_EQ(picked[4], picked[0]);
  EXPECT_EQ(ModeOf(dir_.Path() / "state/kelmo"), 0700u);
  EXPECT_EQ(ModeOf(StateFile()), 0600u);
}

TEST_F(NoRepeatE2eTest, WithoutNoRepeatNoStateIsKept) {
  Config("Shuffle = yes\r\n");
  const std::string picked = SilentRun();
  EXPECT_TRUE(picked.starts_with("Tagline ")) << picked;
  EXPECT_FALSE(fs::exists(dir_.Path() / "state"));
  // Where the state would go by default if XDG_STATE_HOME were not followed.
  EXPECT_FALSE(fs::exists(dir_.Path() / "home/.local"));
}

TEST_F(NoRepeatE2eTest, ADamagedStateFileIsIgnoredAndReplacedSilently) {
  Config("Shuffle = yes\r\nNoRepeat = 3\r\n");
  fs::create_directories(dir_.Path() / "state/kelmo");
  // The explicit length keeps the NUL at the front, where a plain C string would end.
  dir_.Write("state/kelmo/recent", std::string("\x00\xff garbage\r\nTagline 1\nTagline 2", 28));
  const std::string picked = SilentRun();  // no word on stderr either
  EXPECT_TRUE(picked.starts_with("Tagline ")) << picked;
  EXPECT_EQ(dir_.Read("state/kelmo/recent"), "kelmo recent taglines 1\n" + picked + "\n");
}

// Marked with Enter, typed with F10, then `r`: the one tagline not written lately.
TEST_F(NoRepeatE2eTest, TheRKeyKeepsAwayFromTaglinesMarkedOrTyped) {
  Config("NoRepeat = 3\r\n");
  const auto in_the_list = [&](const std::vector<std::string>& keys, const std::string& typed = "") {
    dir_.Write("MSG.TMP", kMessage);
    PtySession s(Options());
    EXPECT_TRUE(s.WaitForText("Tagline 1"));
    // One character is typed as it stands; a longer string is the name of a key.
    for (const std::string& key : keys) key.size() == 1 ? s.Send(key) : s.SendKey(key);
    if (!typed.empty()) {
      EXPECT_TRUE(s.WaitForText("F10-accept/store")) << s.ScreenText();
      s.Send(typed);
      EXPECT_TRUE(s.WaitStill());
      s.SendKey("F10");
      // A tagline already in the file is taken, not stored again.
      EXPECT_TRUE(s.WaitForText("Already in the tagfile")) << s.ScreenText();
      s.Send("x");
    }
    EXPECT_TRUE(s.WaitExit().ExitedWith(0)) << s.ScreenText();
    return Tagline();
  };
  EXPECT_EQ(in_the_list({"Enter"}), "Tagline 1");
  EXPECT_EQ(in_the_list({"F10"}, "Tagline 2"), "Tagline 2");
  EXPECT_EQ(in_the_list({"Down", "Down", "Enter"}), "Tagline 3");
  // Taglines 1 to 3 are remembered here, so only 4 is left; after it 2 to 4 are, which leaves 1.
  EXPECT_EQ(in_the_list({"r"}), "Tagline 4");
  EXPECT_EQ(in_the_list({"r"}), "Tagline 1");  // no longer among the last three
}

}  // namespace
