#include "driver/run_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "platform/child_process_for_tests.h"
#include "platform/scratch_folder_for_tests.h"
#include "platform/scripted_backend.h"

namespace {

struct SeenByBrowser {
  std::string tagfile;
  std::string message;
  int depth = -1;
  bool done = true;
  long stack_base = 0;
};

class RunProgramTest : public testing::Test {
 protected:
  // Runs the program with `args`; the stand-in browser records what it saw
  // and answers `tagline`.
  void RunWith(std::vector<std::string_view> args, std::string tagline = "") {
    RunProgram(run, args, [this, tagline](::Run& r, BrowserState& state, const NestedLevel&) {
      seen.push_back({state.TagfileName.str(), state.MessagePath.str(), r.NestingDepth, r.DoneFlag, r.StackBase});
      return ShortString<80>(tagline);
    });
  }

  ScratchFolder folder;
  ScriptedBackend backend;
  ::Run run{backend};
  std::vector<SeenByBrowser> seen;
};

void ExpectBanner(const std::vector<std::string>& lines) {
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "");
  EXPECT_TRUE(lines[1].starts_with("kelmo 1.0")) << lines[1];
  EXPECT_FALSE(lines[2].empty());
  EXPECT_EQ(lines[3], "Use from Quenderlin shell only. Read doc file for further information.");
}

TEST_F(RunProgramTest, BannerOnlyForAnythingButOneArgumentOrForExactlySlashQuestion) {
  WriteBytes("kelmo.cfg", "");
  struct Case {
    std::vector<std::string_view> args;
    bool banner;
  } cases[] = {
      {{}, true},      {{"/?"}, true},           {{"MSG.TXT"}, false},
      {{"-?"}, false}, {{"/?x"}, false},         {{"/"}, false},
      {{"/!"}, false}, {{"/?", "/?"}, true},     {{"A.TXT", "B"}, true},
      {{""}, true},    {{"", "MSG.TXT"}, false}, {{"/?", ""}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    ScriptedBackend fresh;
    ::Run one_run(fresh);
    RunProgram(one_run, c.args, [](::Run&, BrowserState&, const NestedLevel&) { return ShortString<80>(); });
    if (c.banner)
      ExpectBanner(fresh.plain_lines());
    else
      EXPECT_TRUE(fresh.plain_lines().empty());
    EXPECT_FALSE(fresh.full_screen_started());
  }
}

TEST_F(RunProgramTest, MissingConfigurationIsError2AfterTheBannerAndBeforeTheMessage) {
  WriteBytes("MSG.TMP", "Hello\r\n... *old*\r\n");
  std::string location;
  EXPECT_EQ(ErrorCodeOf([this] { RunWith({"MSG.TMP", "second"}); }, &location), 2);
  EXPECT_EQ(location, "ReadConfigFile (kelmo.cfg)");
  ExpectBanner(backend.plain_lines());
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(ReadBytes("MSG.TMP"), "Hello\r\n... *old*\r\n");  // not even the CR LF cut
}

TEST_F(RunProgramTest, TagsTheFirstArgumentWithTheConfiguredTagfile) {
  WriteBytes("kelmo.cfg", "# mine\r\nt = fun.txt\r\nm = +\r\n");
  WriteBytes("MSG.TMP", "Hello\r\n");
  // Left over from an earlier scenario: the run starts its globals afresh.
  run.DoneFlag = true;
  run.NestingDepth = 7;
  RunWith({"MSG.TMP", "ignored.TMP"}, "Picked");

  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].tagfile, "FUN.TXT");
  EXPECT_EQ(seen[0].message, "MSG.TMP");
  EXPECT_EQ(seen[0].depth, 1);
  EXPECT_FALSE(seen[0].done);
  EXPECT_GT(seen[0].stack_base, 0);
  EXPECT_LE(seen[0].stack_base, StackBudget);
  EXPECT_EQ(ReadBytes("MSG.TMP"), "Hello\r\n... +Picked+");
  EXPECT_TRUE(run.DoneFlag);
  EXPECT_EQ(run.NestingDepth, 0);
  ExpectBanner(backend.plain_lines());
}

TEST_F(RunProgramTest, WithoutAMessageTheDefaultsStillLoadAndNothingIsBrowsed) {
  WriteBytes("kelmo.cfg", "Shuffle = yes\r\n");
  RunWith({});
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(GetSetting(run.Config, kShuffle).view(), "YES");
  EXPECT_EQ(GetSetting(run.Config, kTaglines).view(), "TAGFILE.TXT");
  EXPECT_EQ(run.NestingDepth, 0);
  EXPECT_FALSE(run.DoneFlag);
}

}  // namespace
