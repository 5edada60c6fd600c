// The ways a Linux reader starts kelmo, on the real binary: --edit runs the
// editor on kelmo's own terminal and then tags, with a private HOME so that
// nothing of the user's own config or editor takes part.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "pty_session.h"
#include "support/scratch_folder.h"

namespace {

using namespace std::chrono_literals;

class WaysInE2eTest : public ::testing::Test {
 protected:
  WaysInE2eTest() {
    const std::string folder = dir_.Path().string();
    // Every name absolute, so that the config's own folder and the current one agree.
    dir_.Write("tagfile.txt", "Only one\r\n");
    dir_.Write("one.tag", "Silently picked\r\n");
    std::filesystem::create_directories(dir_.Path() / "config/kelmo");
    dir_.Write("config/kelmo/kelmo.cfg",
               "Taglines = " + folder + "/tagfile.txt\r\nShuffleFiles = " + folder + "/*.tag\r\n");
  }

  PtyOptions Options(std::vector<std::string> args) const {
    PtyOptions options;
    options.Argv = {KelmoBinary()};
    options.Argv.insert(options.Argv.end(), args.begin(), args.end());
    options.Dir = dir_.Path();
    options.Env = {{"HOME", dir_.Path().string()}, {"XDG_CONFIG_HOME", (dir_.Path() / "config").string()}};
    options.UnsetEnv = {"VISUAL", "EDITOR", "KELMO_EDITING"};
    return options;
  }

  void WriteScript(const std::string& name, const std::string& body) const {
    dir_.Write(name, "#!/bin/sh\n" + body);
    chmod((dir_.Path() / name).c_str(), 0755);
  }

  void Silently() const {
    std::ofstream(dir_.Path() / "config/kelmo/kelmo.cfg", std::ios::app | std::ios::binary) << "Shuffle = yes\r\n";
  }

  ScratchFolder dir_;
};

TEST_F(WaysInE2eTest, TheEditorHasTheTerminalThenTheListTags) {
  WriteScript("editor.sh",
              "echo \"editing $2 with $1, KELMO_EDITING=$KELMO_EDITING\"\n"
              "read line\n"
              "printf '%s\\r\\n' \"$line\" >>\"$2\"\n");
  dir_.Write("reply", "Hi\r\n");
  PtySession s(Options({"--editor", (dir_.Path() / "editor.sh").string(), "--edit", "+3", "reply"}));
  ASSERT_TRUE(s.WaitForText("editing reply with +3, KELMO_EDITING=1"));
  s.Send("typed words\r");
  ASSERT_TRUE(s.WaitForText("Only one"));  // the list, after the editor
  s.SendKey("Enter");
  EXPECT_TRUE(s.WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("reply"), "Hi\r\ntyped words\r\n... *Only one*");
}

TEST_F(WaysInE2eTest, CtrlCInTheEditor) {
  // An editor that dies of it: kelmo ends the same way, the file as it was.
  dir_.Write("reply", "Hi\r\n");
  {
    PtySession s(Options({"--editor", "echo editing; read line; :", "--edit", "reply"}));
    ASSERT_TRUE(s.WaitForText("editing"));
    s.Send("\x03");
    EXPECT_TRUE(s.WaitExit().ExitedWith(128 + SIGINT));
    EXPECT_EQ(dir_.Read("reply"), "Hi\r\n");
  }
  // An editor that takes it for itself, as ed does, while the shell around
  // it dies: kelmo keeps the terminal until the editor is done.
  WriteScript("editor.sh",
              "trap 'echo Ctrl-C taken' INT\n"
              "echo editing\n"
              "until read line; do :; done\n"
              "printf '%s\\r\\n' \"$line\" >>\"$1\"\n");
  PtySession s(Options({"--editor", (dir_.Path() / "editor.sh").string(), "--edit", "reply"}));
  ASSERT_TRUE(s.WaitForText("editing"));
  s.Send("\x03");
  ASSERT_TRUE(s.WaitForText("Ctrl-C taken"));
  EXPECT_TRUE(s.WaitExit(300ms).TimedOut);
  s.Send("typed words\r");
  EXPECT_TRUE(s.WaitExit().ExitedWith(128 + SIGINT));
  EXPECT_EQ(dir_.Read("reply"), "Hi\r\ntyped words\r\n");
}

TEST_F(WaysInE2eTest, KelmoAsTheUsersEditorDoesNotLoop) {
  // EDITOR names kelmo itself; the kelmo it starts takes vi, found first on
  // PATH here, and tags; the outer one then finds the message tagged.
  Silently();
  std::filesystem::create_directories(dir_.Path() / "bin");
  WriteScript("bin/vi", "echo \"vi $*\" >>\"$HOME/vi.log\"\nprintf 'body\\r\\n' >>\"$1\"\n");
  dir_.Write("reply", "Hi\r\n");
  PtyOptions options = Options({"--edit", "reply"});
  options.Env.push_back({"EDITOR", KelmoBinary() + " --edit"});
  options.Env.push_back({"PATH", (dir_.Path() / "bin").string() + ":" + std::getenv("PATH")});
  PtySession s(std::move(options));
  EXPECT_TRUE(s.WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("vi.log"), "vi reply\n");
  EXPECT_EQ(dir_.Read("reply"), "Hi\r\nbody\r\n... *Silently picked*");
}

TEST_F(WaysInE2eTest, TagNeedsNoTmpNameAndReadsNoConfigOfTheCurrentFolder) {
  Silently();
  dir_.Write("kelmo.cfg", "MarkSign = !\r\n");  // anyone's, in the reader's folder
  dir_.Write(".article", "Hi\r\n");
  DetachedRun run = RunWithoutTerminal(Options({"--tag", ".article"}));
  EXPECT_TRUE(run.Status.ExitedWith(0));
  EXPECT_EQ(run.Out + run.Err, "");
  EXPECT_EQ(dir_.Read(".article"), "Hi\r\n... *Silently picked*");
}

TEST_F(WaysInE2eTest, OneVersionForVersionBannerAndManPage) {
  DetachedRun version = RunWithoutTerminal(Options({"--version"}));
  std::smatch number;
  ASSERT_TRUE(std::regex_search(version.Out, number, std::regex("^kelmo ([0-9]+\\.[0-9]+\\.[0-9]+)\n"))) << version.Out;
  DetachedRun banner = RunWithoutTerminal(Options({"/?"}));
  EXPECT_TRUE(banner.Out.starts_with("\nkelmo " + number[1].str() + " ")) << banner.Out;
  std::ifstream man(KELMO_MAN_PAGE);
  std::string first_line;
  std::getline(man, first_line);
  EXPECT_NE(first_line.find("\"kelmo " + number[1].str() + "\""), std::string::npos) << first_line;
}

}  // namespace

namespace {

TEST_F(WaysInE2eTest, SilentTaggingNeedsNoTagfileAndNeverWaitsForAKey) {
  Silently();
  std::filesystem::remove(dir_.Path() / "tagfile.txt");
  dir_.Write("reply", "Hi\r\n");
  {
    // Only shuffle files, as a reader's user keeps them.
    PtySession s(Options({"--tag", "reply"}));
    EXPECT_TRUE(s.WaitExit().ExitedWith(0));
    EXPECT_EQ(s.Output(), "");
    EXPECT_EQ(dir_.Read("reply"), "Hi\r\n... *Silently picked*");
  }
  {
    // Nothing at all to pick: one line, and the message goes out as it is.
    std::filesystem::remove(dir_.Path() / "one.tag");
    dir_.Write("reply", "Hi\r\n");
    PtySession s(Options({"--tag", "reply"}));
    EXPECT_TRUE(s.WaitExit().ExitedWith(0));
    EXPECT_EQ(s.Output(), "kelmo: no tagline to pick\r\n");
    EXPECT_EQ(dir_.Read("reply"), "Hi\r\n");
  }
}

}  // namespace

namespace {

// The config's folder and the current one hold files of the same names; only
// the config's may be read.
class ConfigFolderE2eTest : public WaysInE2eTest {
 protected:
  ConfigFolderE2eTest() {
    for (const char* folder : {"", "config/kelmo/"}) {
      const std::string whose = *folder == '\0' ? "the current folder" : "the config folder";
      std::filesystem::create_directories(dir_.Path() / folder / "shuffle");
      dir_.Write(std::string(folder) + "shuffle/one.tag", "Shuffled from " + whose + "\r\n");
      dir_.Write(std::string(folder) + "sig.txt", "Signed in " + whose + "\r\n");
      dir_.Write(std::string(folder) + "tags.txt", "Listed in " + whose + "\r\n...[inner.txt] more\r\n");
      dir_.Write(std::string(folder) + "inner.txt", "Nested in " + whose + "\r\n");
    }
    dir_.Write("reply", "Hi\r\n");
  }

  void Config(const std::string& lines) const { dir_.Write("config/kelmo/kelmo.cfg", lines); }
};

TEST_F(ConfigFolderE2eTest, SilentPickAndSignatureFromTheConfigsFolder) {
  const struct {
    std::string Config;
    std::vector<std::string> Args;
    std::string After;
  } cases[] = {
      {"Shuffle = yes\r\nShuffleFiles = shuffle/*.tag\r\nSignature = sig.txt\r\n",
       {"--tag", "reply"},
       "Hi\r\nSigned in the config folder\r\n... *Shuffled from the config folder*"},
      // "~/" is the home, here the test's folder, which is also the current one.
      {"Shuffle = yes\r\nShuffleFiles = ~/shuffle/*.tag\r\nSignature = ~/sig.txt\r\n",
       {"--tag", "reply"},
       "Hi\r\nSigned in the current folder\r\n... *Shuffled from the current folder*"},
      // Through a link, the folder of the link as given, not of its target.
      {"Shuffle = yes\r\nShuffleFiles = shuffle/*.tag\r\nSignature = sig.txt\r\n",
       {"--config", "links/kelmo.cfg", "--tag", "reply"},
       "Hi\r\nSigned beside the link\r\n... *Shuffled from the config folder*"},
  };
  std::filesystem::create_directories(dir_.Path() / "links/shuffle");
  std::filesystem::create_symlink("../config/kelmo/kelmo.cfg", dir_.Path() / "links/kelmo.cfg");
  std::filesystem::create_symlink("../../config/kelmo/shuffle/one.tag", dir_.Path() / "links/shuffle/one.tag");
  dir_.Write("links/sig.txt", "Signed beside the link\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Config);
    Config(c.Config);
    dir_.Write("reply", "Hi\r\n");
    DetachedRun run = RunWithoutTerminal(Options(c.Args));
    EXPECT_TRUE(run.Status.ExitedWith(0)) << run.Err;
    EXPECT_EQ(dir_.Read("reply"), c.After);
  }
}

TEST_F(ConfigFolderE2eTest, TheListAndItsNestedTagfileFromTheConfigsFolder) {
  Config("Taglines = tags.txt\r\n");
  PtySession s(Options({"--tag", "reply"}));
  ASSERT_TRUE(s.WaitForText("Listed in the config folder"));
  s.SendKey("Down");
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitForText("Nested in the config folder"));
  s.SendKey("Enter");
  EXPECT_TRUE(s.WaitExit().ExitedWith(0));
  EXPECT_EQ(dir_.Read("reply"), "Hi\r\n... *Nested in the config folder*");
}

}  // namespace
