#include "driver/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/settings.h"
#include "driver/starter_files.h"
#include "support/child_process.h"
#include "support/scratch_folder.h"
#include "support/scripted_backend.h"

namespace {

// What one browse call was given, copied at the call because the run changes its depth and done
// flag again before it returns. The defaults -1, true and 0 differ from what a first level must
// show.
struct SeenByBrowser {
  std::string Tagfile;
  std::string Message;
  int Depth = -1;
  bool Done = true;
  long StackBase = 0;
};

class RunProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    // The user's own ~/.config/kelmo/kelmo.cfg and editor stay out of every run.
    setenv("XDG_CONFIG_HOME", xdg_config_.c_str(), 1);
    for (const char* name : {"VISUAL", "EDITOR", "KELMO_EDITING"}) unsetenv(name);
  }

  // Runs the program with `args`; the stand-in browser records what it saw
  // and answers `tagline`.
  void RunWith(std::vector<std::string_view> args, std::string tagline = "") {
    // Each browse call adds one entry, so an empty seen_ proves that browsing was not reached. If
    // RunProgram throws, status_ keeps the value it had, -1 at first.
    status_ = RunProgram(run_, args, [this, tagline](::Run& r, BrowserState& state, const NestedLevel&) {
      seen_.push_back({state.TagfileName, state.MessagePath, r.NestingDepth, r.DoneFlag, r.StackBase});
      return Tagline{TaglineText(tagline)};
    });
  }

  // The order of these members matters: xdg_config_ is built from folder_'s path and run_ is bound
  // to backend_, so each must come after what it uses.
  ScratchFolder folder_;
  std::string xdg_config_ = (folder_.Path() / "config").string();
  ScriptedBackend backend_;
  ::Run run_{backend_};
  std::vector<SeenByBrowser> seen_;
  int status_ = -1;
};

// A failed ASSERT leaves this helper only: it keeps the indexes below in range, but the calling
// test goes on.
void ExpectBanner(const std::vector<std::string>& lines) {
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "");
  EXPECT_TRUE(lines[1].starts_with("kelmo 1.0")) << lines[1];
  EXPECT_FALSE(lines[2].empty());
  EXPECT_EQ(lines[3], "Use from a mail or news reader: see kelmo --help and man kelmo.");
}

TEST_F(RunProgramTest, BannerOnlyForAnythingButOneArgumentOrForExactlySlashQuestion) {
  WriteBytes("kelmo.cfg", "");
  // The rows fit a count that leaves out empty arguments: {""} counts as none and gives the
  // banner, {"", "MSG.TXT"} counts as one name and gives none, and {"/?", ""} is the same as "/?"
  // alone.
  struct Case {
    std::vector<std::string_view> Args;
    bool Banner;
  } cases[] = {
      {{}, true},      {{"/?"}, true},           {{"MSG.TXT"}, false},
      {{"-?"}, false}, {{"/?x"}, false},         {{"/"}, false},
      {{"/!"}, false}, {{"/?", "/?"}, true},     {{"A.TXT", "B"}, true},
      {{""}, true},    {{"", "MSG.TXT"}, false}, {{"/?", ""}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    // A shared backend would still hold the banner of an earlier row, and the rows that expect no
    // lines would fail.
    ScriptedBackend fresh;
    ::Run one_run(fresh);
    RunProgram(one_run, c.Args, [](::Run&, BrowserState&, const NestedLevel&) { return Tagline{}; });
    if (c.Banner)
      ExpectBanner(fresh.PlainLines());
    else
      EXPECT_TRUE(fresh.PlainLines().empty());
    EXPECT_FALSE(fresh.FullScreenStarted());
  }
}

TEST_F(RunProgramTest, MissingConfigurationIsError2AfterTheBannerAndBeforeTheMessage) {
  WriteBytes("MSG.TMP", "Hello\r\n... *old*\r\n");
  std::string location;
  // Two arguments make the banner due, so its presence together with the untouched message places
  // the failure between those two steps.
  EXPECT_EQ(ErrorCodeOf([this] { RunWith({"MSG.TMP", "second"}); }, &location), 2);
  EXPECT_EQ(location, "ReadConfigFile (kelmo.cfg)");
  ExpectBanner(backend_.PlainLines());
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(ReadBytes("MSG.TMP"), "Hello\r\n... *old*\r\n");  // not even the CR LF cut
}

TEST_F(RunProgramTest, TagsTheFirstArgumentWithTheConfiguredTagfile) {
  WriteBytes("kelmo.cfg", "# mine\r\nt = fun.txt\r\nm = +\r\n");
  WriteBytes("MSG.TMP", "Hello\r\n");
  // Left over from an earlier scenario: the run starts its globals afresh.
  run_.DoneFlag = true;
  run_.NestingDepth = 7;
  RunWith({"MSG.TMP", "ignored.TMP"}, "Picked");

  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].Tagfile, "fun.txt");
  EXPECT_EQ(seen_[0].Message, "MSG.TMP");
  EXPECT_EQ(seen_[0].Depth, 1);
  EXPECT_FALSE(seen_[0].Done);
  EXPECT_GT(seen_[0].StackBase, 0);
  EXPECT_LE(seen_[0].StackBase, kStackBudget);
  EXPECT_EQ(ReadBytes("MSG.TMP"), "Hello\r\n... +Picked+");
  EXPECT_TRUE(run_.DoneFlag);
  EXPECT_EQ(run_.NestingDepth, 0);
  ExpectBanner(backend_.PlainLines());
}

TEST_F(RunProgramTest, WithoutAMessageTheDefaultsStillLoadAndNothingIsBrowsed) {
  WriteBytes("kelmo.cfg", "Shuffle = yes\r\n");
  RunWith({});
  EXPECT_TRUE(seen_.empty());
  // The value written as "yes" comes back in upper case, while the taglines setting, which this
  // file leaves out, holds its default.
  EXPECT_EQ(GetSetting(run_.Config, kShuffle).View(), "YES");
  EXPECT_EQ(GetSetting(run_.Config, kTaglines).View(), "TAGFILE.TXT");
  EXPECT_EQ(run_.NestingDepth, 0);
  // A finished level leaves this flag true, as the test above shows; here no level ran.
  EXPECT_FALSE(run_.DoneFlag);
}

}  // namespace

namespace {

// Each place holds a config of its own mark; the current folder's also names
// a file that must never go out with a mail.
void WriteConfigs(const std::string& xdg_config, bool current_folder, bool xdg) {
  // The marks tell the configs apart: C, X or O around the tagline in the tagged message names the
  // file that was read.
  WriteBytes("secret.txt", "SECRET\r\n");
  if (current_folder) WriteBytes("kelmo.cfg", "m = C\r\nSignature = secret.txt\r\n");
  if (xdg) {
    std::filesystem::create_directories(xdg_config + "/kelmo");
    WriteBytes(xdg_config + "/kelmo/kelmo.cfg", "m = X\r\n");
  }
  WriteBytes("other.cfg", "m = O\r\n");
}

TEST_F(RunProgramTest, ConfigFromTheOptionElseTheCurrentFolderForTheShellLineElseXdg) {
  const struct {
    std::vector<std::string_view> Args;
    bool CurrentFolder, Xdg;
    std::string Message;
    std::string After;  // "" when the run ends with error 2 and the message stays
    std::string ErrorLocation = "";
  } cases[] = {
      {{"MSG.TMP"}, true, true, "MSG.TMP", "Hi\r\nSECRET\r\n... CtC"},
      {{"MSG.TMP"}, false, true, "MSG.TMP", "Hi\r\n... XtX"},
      {{"-c", "other.cfg", "MSG.TMP"}, true, true, "MSG.TMP", "Hi\r\n... OtO"},
      {{"--tag", "reply"}, true, true, "reply", "Hi\r\n... XtX"},
      {{"-c", "other.cfg", "-t", "reply"}, true, true, "reply", "Hi\r\n... OtO"},
      // A reader's folder may hold anyone's kelmo.cfg: --tag never reads it,
      // and without a config of the user's takes the built-in settings.
      {{"--tag", "reply"}, true, false, "reply", "Hi\r\n... *t*"},
      // --set comes after the file, with its abbreviations.
      {{"--set", "m=S", "--tag", "reply"}, true, true, "reply", "Hi\r\n... StS"},
      {{"--set", "MarkS = s", "-c", "other.cfg", "--set", "sig=secret.txt", "MSG.TMP"},
       true,
       true,
       "MSG.TMP",
       "Hi\r\nSECRET\r\n... StS"},
      // The config named is the only one.
      {{"-c", "missing.cfg", "MSG.TMP"}, true, true, "MSG.TMP", "", " (missing.cfg)"},
      {{"MSG.TMP"}, false, false, "MSG.TMP", "", " (kelmo.cfg)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    ScratchFolder fresh;
    const std::string xdg = (fresh.Path() / "config").string();
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    WriteConfigs(xdg, c.CurrentFolder, c.Xdg);
    WriteBytes(c.Message, "Hi\r\n");
    ScriptedBackend quiet;
    ::Run one_run(quiet);
    std::string location;
    testing::internal::CaptureStderr();
    const int code = ErrorCodeOf(
        [&] {
          RunProgram(one_run, c.Args,
                     [](::Run&, BrowserState&, const NestedLevel&) { return Tagline{TaglineText("t")}; });
        },
        &location);
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.After.empty()) {
      EXPECT_EQ(code, 2);
      EXPECT_TRUE(location.ends_with(c.ErrorLocation)) << location;
      EXPECT_EQ(ReadBytes(c.Message), "Hi\r\n");
      // Either where it was looked for, or the file named and why it was not read.
      EXPECT_TRUE(err.starts_with(c.Args[0] == "-c" ? "kelmo: cannot read the config missing.cfg: No such file"
                                                    : "kelmo: no kelmo.cfg; looked for "))
          << err;
      EXPECT_TRUE(err.ends_with("kelmo --init writes one\n") || c.Args[0] == "-c") << err;
    } else {
      EXPECT_EQ(code, 0);
      EXPECT_EQ(ReadBytes(c.Message), c.After);
      EXPECT_EQ(err, "");
    }
  }
}

// What goes to standard error quotes the environment and the arguments,
// which may hold any byte: no control character of theirs reaches the
// terminal.
TEST_F(RunProgramTest, LinesOnStandardErrorHoldNoControlCharacter) {
  const std::string xdg = (folder_.Path() / "\x1b]0;title\x07").string();
  setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  WriteBytes("reply", "Hi\r\n");
  for (const std::vector<std::string_view>& args : {std::vector<std::string_view>{"reply"},
                                                    {"-c", "\x1b[2J.cfg", "--tag", "reply"},
                                                    {"--tag", "reply", "\x1b[2J\x9b"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    testing::internal::CaptureStderr();
    ErrorCodeOf([&] { RunWith(args); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(err.starts_with("kelmo: ")) << err;
    EXPECT_EQ(err.find_first_of("\x07\x1b\x9b"), std::string::npos) << err;
  }
}

TEST_F(RunProgramTest, TagTagsAnyNameAtEveryLevel) {
  WriteConfigs(xdg_config_, false, true);
  WriteBytes(".article", "Hi\r\n");
  std::vector<std::string> messages;
  status_ = RunProgram(run_, {"--tag", ".article"}, [&](::Run& r, BrowserState& state, const NestedLevel& nested) {
    messages.push_back(state.MessagePath);
    // Only depth 1 goes deeper, or the nesting would not end. Depth 2 answers "inner" for the same
    // message, and the file then holds that tag alone: the outer answer adds nothing.
    if (r.NestingDepth == 1) nested(r, "inner.txt", state.MessagePath);
    return Tagline{TaglineText(r.NestingDepth == 2 ? "inner" : "outer")};
  });
  EXPECT_EQ(status_, 0);
  EXPECT_EQ(messages, (std::vector<std::string>{".article", ".article"}));
  EXPECT_EQ(ReadBytes(".article"), "Hi\r\n... XinnerX");
  EXPECT_TRUE(backend_.PlainLines().empty());  // no banner outside the reader's shell
}

TEST_F(RunProgramTest, EditRunsTheEditorFirstAndTagsOnlyAChangedMessage) {
  WriteConfigs(xdg_config_, false, true);
  const struct {
    std::vector<std::string_view> Args;
    int Status;
    std::string After;  // "" when the file is gone
    std::string Err = "";
  } cases[] = {
      {{"--editor", "printf 'body\\r\\n' >>", "--edit", "reply"}, 0, "Hi\r\nbody\r\n... XtX"},
      // The ARGs come first, FILE last, as readers pass "+line file".
      {{"--editor", "f() { printf '%s\\r\\n' \"$1\" >>\"$2\"; }; f", "-e", "+12", "reply"}, 0, "Hi\r\n+12\r\n... XtX"},
      // A failing editor's status is kelmo's, and the file stays as it left it.
      {{"--editor", "printf 'half' >>\"$1\"; exit 5; :", "--edit", "reply"}, 5, "Hi\r\nhalf"},
      {{"--editor", "kill -TERM $$; :", "--edit", "reply"}, 128 + SIGTERM, "Hi\r\n"},
      // The editor comes first: a config that cannot be read leaves the
      // message as the editor left it, and the run ends well.
      {{"-c", "missing.cfg", "--editor", "printf 'body' >>", "--edit", "reply"},
       0,
       "Hi\r\nbody",
       "kelmo: cannot read the config missing.cfg: No such file or directory; the message is as the editor left it\n"},
      // So does a failure of the tagging itself.
      {{"--editor", "rm \"$1\"; mkdir", "--edit", "reply"},
       0,
       "",
       "kelmo: Runtime error 5 at IsMessageTagged (reply); the message is as the editor left it\n"},
      // Left as it was (vim's :q!), the message is not tagged: the reader may throw it away.
      {{"--editor", ":", "--edit", "reply"}, 0, "Hi\r\n"},
      {{"--editor", "cat >/dev/null", "--edit", "reply"}, 0, "Hi\r\n"},
      // Written again with the same bytes, as :wq does: a new modification time.
      {{"--editor", "sleep 0.01; cp \"$1\" copy; cat copy >", "--edit", "reply"}, 0, "Hi\r\n... XtX"},
      // The same size and time, other bytes.
      {{"--editor", "f() { touch -r \"$1\" stamp; printf 'Ho\\r\\n' >\"$1\"; touch -r stamp \"$1\"; }; f", "--edit",
        "reply"},
       0,
       "Ho\r\n... XtX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    WriteBytes("reply", "Hi\r\n");
    ScriptedBackend quiet;
    ::Run one_run(quiet);
    int returned = -1;
    testing::internal::CaptureStderr();
    const int error = ErrorCodeOf([&] {
      returned = RunProgram(one_run, c.Args,
                            [](::Run&, BrowserState&, const NestedLevel&) { return Tagline{TaglineText("t")}; });
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.Err);
    EXPECT_EQ(error != 0 ? error : returned, c.Status);
    if (c.After.empty())
      std::filesystem::remove("reply");
    else
      EXPECT_EQ(ReadBytes("reply"), c.After);
  }
}

TEST_F(RunProgramTest, SettingsNameTheirFilesWholeAndAsWrittenFirst) {
  const std::string long_name = std::string(200, 'l') + ".txt";
  WriteBytes(long_name, "x\r\n");
  WriteBytes("team.txt", "x\r\n");
  WriteBytes("TEAM.TXT", "x\r\n");
  WriteBytes("Mixed.Txt", "x\r\n");
  WriteBytes("MSG.TMP", "Hi\r\n");
  struct Case {
    std::string Taglines;
    std::string Shown;
    std::string Path;
  } cases[] = {
      {"team.txt", "team.txt", "team.txt"},
      {"TEAM.TXT", "TEAM.TXT", "TEAM.TXT"},
      {"mixed.txt", "mixed.txt", "Mixed.Txt"},
      {long_name, long_name, long_name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Taglines);
    WriteBytes("kelmo.cfg", "Taglines = " + c.Taglines + "\n");
    ScriptedBackend fresh;
    ::Run one_run(fresh);
    std::string shown, path;
    RunProgram(one_run, {"MSG.TMP"}, [&](::Run&, BrowserState& state, const NestedLevel&) {
      shown = state.TagfileName;
      path = state.TagfilePath;
      return Tagline{};
    });
    EXPECT_EQ(shown, c.Shown);
    EXPECT_EQ(path, c.Path);
  }
}

}  // namespace

namespace {

std::string Example(const std::string& name) { return ReadBytes(std::string(KELMO_SOURCE_DIR) + "/examples/" + name); }

TEST_F(RunProgramTest, InitWritesTheExamplesWhereNothingIsAndKeepsWhatIs) {
  const std::string folder = xdg_config_ + "/kelmo/";
  testing::internal::CaptureStdout();
  RunWith({"--init"});
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status_, 0);
  EXPECT_EQ(ReadBytes(folder + "kelmo.cfg"), Example("kelmo.cfg"));
  EXPECT_EQ(ReadBytes(folder + "tagfile.txt"), Example("tagfile.txt"));
  EXPECT_TRUE(
      out.starts_with("kelmo: wrote config " + folder + "kelmo.cfg\nkelmo: wrote tagfile " + folder + "tagfile.txt\n"))
      << out;
  // The reader lines, as the README's table has them.
  EXPECT_NE(out.find("set editor=\"kelmo --edit\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("editor_format=kelmo --edit +%N %F\n"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists("kelmo.cfg"));  // nothing in the current folder
  EXPECT_FALSE(std::filesystem::exists("tagfile.txt"));

  // Run again over a config of the user's own: nothing is replaced.
  WriteBytes(folder + "kelmo.cfg", "mine\n");
  std::filesystem::remove(folder + "tagfile.txt");
  testing::internal::CaptureStdout();
  RunWith({"--init"});
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status_, 0);
  EXPECT_EQ(ReadBytes(folder + "kelmo.cfg"), "mine\n");
  EXPECT_EQ(ReadBytes(folder + "tagfile.txt"), Example("tagfile.txt"));
  EXPECT_TRUE(out.starts_with("kelmo: kept the config that is there already, " + folder + "kelmo.cfg\n")) << out;

  // --config names the file, and the tagfile goes beside it, folders and all.
  testing::internal::CaptureStdout();
  RunWith({"--config", "new/place/my.cfg", "--init"});
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(status_, 0);
  EXPECT_EQ(ReadBytes("new/place/my.cfg"), Example("kelmo.cfg"));
  EXPECT_EQ(ReadBytes("new/place/tagfile.txt"), Example("tagfile.txt"));
}

TEST_F(RunProgramTest, InitThatCannotWriteLeavesNoPartOfAFile) {
  // A file where the config's folder would go: nothing can be made there.
  WriteBytes("blocked", "");
  std::string location;
  EXPECT_EQ(ErrorCodeOf([this] { RunWith({"--config", "blocked/kelmo.cfg", "--init"}); }, &location), 2);
  EXPECT_EQ(location, "Init (blocked/kelmo.cfg)");
  EXPECT_EQ(ReadBytes("blocked"), "");
}

TEST_F(RunProgramTest, TheStarterConfigNamesTheStarterTagfileAndNoSignature) {
  ConfigTable table;
  RegisterBuiltInSettings(table);
  WriteBytes("starter.cfg", Example("kelmo.cfg"));
  ReadConfigFile(table, "starter.cfg");
  EXPECT_EQ(GetWrittenSetting(table, kTaglines).View(), kStarterTagfileName);
  // The readers add ~/.signature themselves; a second one would follow it.
  EXPECT_EQ(GetWrittenSetting(table, kSignature).View(), "");
}

}  // namespace
