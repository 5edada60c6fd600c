// The real kelmo binary, started as a mail reader's shell would start it:
// stdin from /dev/null, stdout and stderr captured, in a folder of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace {

// kelmo with these arguments, in the current folder.
DetachedRun RunKelmo(const std::vector<std::string>& args) {
  PtyOptions options;
  options.Argv = {KelmoBinary()};
  options.Argv.insert(options.Argv.end(), args.begin(), args.end());
  return RunWithoutTerminal(options, std::chrono::seconds(20));
}

class KelmoProcess : public testing::Test {
 protected:
  void SetUp() override {
    // The user's own ~/.config/kelmo/kelmo.cfg stays out of every run.
    setenv("XDG_CONFIG_HOME", xdg_config_.c_str(), 1);
  }
  ScratchFolder folder_;
  std::string xdg_config_ = (folder_.Path() / "config").string();
};

const std::string kLastBannerLine = "Use from a mail or news reader: see kelmo --help and man kelmo.\n";

void ExpectBanner(const std::string& out) {
  EXPECT_TRUE(out.starts_with("\nkelmo 1.0")) << out;
  EXPECT_TRUE(out.ends_with(kLastBannerLine)) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4) << out;
}

TEST_F(KelmoProcess, BannerCases) {
  WriteBytes("kelmo.cfg", "Taglines = fun.txt\r\n");
  WriteBytes("MSG.TMP", "Hello\r\n... *tag*\r\n");
  struct Case {
    std::vector<std::string> Args;
    bool Banner;
  } cases[] = {
      {{}, true}, {{"/?"}, true}, {{"-?"}, false}, {{"/?x"}, false}, {{"MSG.TXT"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    DetachedRun run = RunKelmo(c.Args);
    EXPECT_EQ(run.Status.Code, 0);
    if (c.Banner)
      ExpectBanner(run.Out);
    else
      EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "");
  }
  EXPECT_EQ(ReadBytes("MSG.TMP"), "Hello\r\n... *tag*\r\n");

  // Two arguments: the banner, then the first one is handled as in a normal run.
  DetachedRun two = RunKelmo({"MSG.TMP", "OTHER.TMP"});
  EXPECT_EQ(two.Status.Code, 0);
  ExpectBanner(two.Out);
  EXPECT_EQ(two.Err, "");
  EXPECT_EQ(ReadBytes("MSG.TMP"), "Hello\r\n... *tag*");
}

TEST_F(KelmoProcess, MissingConfigurationEndsEveryRunWithError2) {
  WriteBytes("MSG.TMP", "Hello\r\n... *tag*\r\n");
  const std::string report =
      "kelmo: no kelmo.cfg; looked for ./kelmo.cfg and " + xdg_config_ +
      "/kelmo/kelmo.cfg; kelmo --init writes one\nRuntime error 2 at ReadConfigFile (kelmo.cfg)\n";

  DetachedRun banner = RunKelmo({});
  EXPECT_EQ(banner.Status.Code, 2);
  ExpectBanner(banner.Out);
  EXPECT_EQ(banner.Err, report);

  DetachedRun message = RunKelmo({"MSG.TMP"});
  EXPECT_EQ(message.Status.Code, 2);
  EXPECT_EQ(message.Out, "");
  EXPECT_EQ(message.Err, report);
  EXPECT_EQ(ReadBytes("MSG.TMP"), "Hello\r\n... *tag*\r\n");  // checked only after kelmo.cfg
}

TEST_F(KelmoProcess, MessagesThatNeedNoTaglineEndQuietly) {
  WriteBytes("kelmo.cfg", "");
  const struct {
    const char* Message;
    const char* After;
  } cases[] = {
      {"MSG.TXT", "Hello\r\n... *tag*\r\n"},  // not a message to tag: left alone
      {"MSG.TMP", "Hello\r\n... *tag*"},      // tagged already: only the last CR LF goes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    WriteBytes(c.Message, "Hello\r\n... *tag*\r\n");
    DetachedRun run = RunKelmo({c.Message});
    EXPECT_EQ(run.Status.Code, 0);
    EXPECT_EQ(run.Out + run.Err, "");
    EXPECT_EQ(ReadBytes(c.Message), c.After);
  }
}

TEST_F(KelmoProcess, UntaggedMessageWithoutAChosenTaglineStaysAsItWas) {
  // Without a terminal every key reads as ESC: the browser is left at once
  // and nothing is chosen (the terminal layer says so on stderr).
  WriteBytes("kelmo.cfg", "");
  WriteBytes("tagfile.txt", "One\r\nTwo\r\n");
  WriteBytes("MSG.TMP", "Hello\r\n");
  DetachedRun run = RunKelmo({"MSG.TMP"});
  EXPECT_EQ(run.Status.Code, 0);
  EXPECT_EQ(run.Err.find("Runtime error"), std::string::npos) << run.Err;
  EXPECT_EQ(ReadBytes("MSG.TMP"), "Hello\r\n");
}

TEST_F(KelmoProcess, MissingMessageIsError2) {
  WriteBytes("kelmo.cfg", "");
  DetachedRun run = RunKelmo({"MISSING.TMP"});
  EXPECT_EQ(run.Status.Code, 2);
  EXPECT_EQ(run.Err, "Runtime error 2 at IsMessageTagged (MISSING.TMP)\n");

  // A name that holds control bytes is reported, but none of them reaches the terminal.
  run = RunKelmo({"\033[2J\aMISSING.TMP"});
  EXPECT_EQ(run.Status.Code, 2);
  EXPECT_EQ(run.Err, "Runtime error 2 at IsMessageTagged (?[2J?MISSING.TMP)\n");
}

TEST_F(KelmoProcess, AMessageThatIsAPipeOrDeviceIsRefused) {
  WriteBytes("kelmo.cfg", "");
  ASSERT_EQ(symlink("/dev/zero", "ZERO.TMP"), 0);
  DetachedRun run = RunKelmo({"ZERO.TMP"});
  EXPECT_EQ(run.Status.Code, 5);
  EXPECT_EQ(run.Err, "Runtime error 5 at IsMessageTagged (ZERO.TMP)\n");
}

}  // namespace

namespace {

TEST_F(KelmoProcess, HelpVersionAndMisuseReadNoConfig) {
  // No kelmo.cfg anywhere: none of these reads one.
  DetachedRun help = RunKelmo({"--help"});
  EXPECT_EQ(help.Status.Code, 0);
  EXPECT_TRUE(help.Out.starts_with("Usage: kelmo [OPTION]... MESSAGE\n")) << help.Out;
  EXPECT_EQ(help.Err, "");
  EXPECT_EQ(RunKelmo({"-h", "MSG.TMP"}).Out, help.Out);

  DetachedRun version = RunKelmo({"-V"});
  EXPECT_EQ(version.Status.Code, 0);
  EXPECT_TRUE(version.Out.starts_with("kelmo " KELMO_VERSION "\n")) << version.Out;
  EXPECT_EQ(std::count(version.Out.begin(), version.Out.end(), '\n'), 2) << version.Out;
  EXPECT_EQ(RunKelmo({"--version"}).Out, version.Out);

  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--tag"},
                                             {"--config"},
                                             {"-e"},
                                             {"--tag", "a", "b"},
                                             {"--editor", "vi"},
                                             // A misspelt --set key is found before the editor starts.
                                             {"--set", "Tagliness=x", "--editor", "touch ran", "--edit", "f"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    DetachedRun misuse = RunKelmo(args);
    EXPECT_EQ(misuse.Status.Code, 64);
    EXPECT_EQ(misuse.Out, "");
    EXPECT_TRUE(misuse.Err.starts_with("kelmo: ")) << misuse.Err;
    EXPECT_TRUE(misuse.Err.ends_with(help.Out)) << misuse.Err;
  }
  EXPECT_FALSE(std::filesystem::exists("ran"));
}

}  // namespace

// Debian's fortunes-min (scripts/setup installs it): a folder of fortune
// files, their .dat indexes and their UTF-8 copies, picked from as it is.
TEST_F(KelmoProcess, ASilentPickFromARealFortuneFolderIsAOneLineEntryOfOne) {
  const std::filesystem::path folder = "/usr/share/games/fortunes";
  if (!std::filesystem::exists(folder / "fortunes")) GTEST_SKIP() << "fortunes-min is not installed";
  // Every one-line entry of every file: the lines between two separators.
  std::vector<std::string> one_line_entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".dat") continue;
    std::ifstream in(entry.path());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (line != "%") {
        lines.push_back(line);
        continue;
      }
      if (lines.size() == 1) one_line_entries.push_back(lines[0]);
      lines.clear();
    }
  }
  ASSERT_FALSE(one_line_entries.empty());
  for (const char* weight : {"FILE", "TAGLINE"}) {
    SCOPED_TRACE(weight);
    WriteBytes("kelmo.cfg", "Shuffle = yes\nShuffleFiles = " + folder.string() + "/*\nShuffleWeight = " + weight +
                                "\nMarkSign =\nClosingDotNeeded =\n");
    for (int i = 0; i < 5; ++i) {
      WriteBytes("MSG.TMP", "Hello\n");
      DetachedRun run = RunKelmo({"MSG.TMP"});
      EXPECT_EQ(run.Status.Code, 0) << run.Err;
      const std::string message = ReadBytes("MSG.TMP");
      ASSERT_TRUE(message.starts_with("Hello\n... ")) << message;
      const std::string tagline = message.substr(10);
      // A tagline is the first 70 characters of its line, without the blanks at its end.
      EXPECT_TRUE(std::any_of(
          one_line_entries.begin(), one_line_entries.end(),
          [&](const std::string& line) { return line == tagline || (line.size() > 70 && line.starts_with(tagline)); }))
          << "[" << tagline << "]";
    }
  }
}
