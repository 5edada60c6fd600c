#include "driver/run_editor.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "support/scratch_folder.h"

namespace {

TEST(ChooseEditor, OptionThenVisualThenEditorThenVi) {
  const std::optional<std::string> none;
  const struct {
    std::optional<std::string> Option;
    const char* Visual;
    const char* Editor;
    const char* Editing;
    std::string Chosen;
  } cases[] = {
      {"nano -w", "vim", "ed", nullptr, "nano -w"},
      {none, "vim", "ed", nullptr, "vim"},
      {none, nullptr, "ed", nullptr, "ed"},
      {none, "", "ed", nullptr, "ed"},
      {none, " \t", nullptr, nullptr, "vi"},  // blanks would run the message file itself
      {none, nullptr, nullptr, nullptr, "vi"},
      {"", "vim", nullptr, nullptr, "vim"},
      // Inside a kelmo's editor the variables may name kelmo itself: never followed.
      {none, "kelmo --edit", "kelmo --edit", "1", "vi"},
      {"nano", "kelmo --edit", nullptr, "1", "nano"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Option.value_or("(none)") << " / " << (c.Visual ? c.Visual : "(unset)"));
    EXPECT_EQ(ChooseEditor(c.Option, c.Visual, c.Editor, c.Editing), c.Chosen);
  }
}

class RunEditorTest : public testing::Test {
 protected:
  ScratchFolder folder_;
};

TEST_F(RunEditorTest, ArgumentsReachTheEditorAsTheyAre) {
  // Each positional parameter on a line of its own, and the marker variable.
  const std::string editor = "f() { for a; do printf '[%s]\\n' \"$a\"; done; printf '%s\\n' \"$KELMO_EDITING\"; }; f";
  const std::string file = "it's a \"file\" $(touch pwned) `touch pwned2`;.TMP";
  EXPECT_EQ(RunEditor(editor + " >out.txt", {"+7", "", "two words", file}), std::nullopt);
  EXPECT_EQ(ReadBytes("out.txt"), "[+7]\n[]\n[two words]\n[" + file + "]\n1\n");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned2"));
}

TEST_F(RunEditorTest, ExitStatusOfAnEditorThatFails) {
  const struct {
    const char* Command;
    std::optional<int> Status;
  } cases[] = {
      {"true", std::nullopt},
      {"exit 3; :", 3},
      {"no-such-editor-anywhere", 127},
      {"kill -TERM $$; :", 128 + SIGTERM},
      {"kill -INT $$; :", 128 + SIGINT},  // the editor gets the signal kelmo ignores
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Command);
    EXPECT_EQ(RunEditor(c.Command, {"file"}), c.Status);
  }
}

TEST_F(RunEditorTest, TheEditorGetsTheFileSizeSignalAtItsDefault) {
  struct sigaction before {};
  sigaction(SIGXFSZ, nullptr, &before);
  signal(SIGXFSZ, SIG_IGN);  // as kelmo's main has it
  // Exit 1 when the shell's own mask of ignored signals holds SIGXFSZ.
  const std::string xfsz_bit = std::to_string(1UL << (SIGXFSZ - 1));
  EXPECT_EQ(RunEditor("m=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status); [ $((0x$m & " + xfsz_bit +
                          ")) -eq 0 ]; exit $?; :",
                      {"file"}),
            std::nullopt);
  sigaction(SIGXFSZ, &before, nullptr);
}

TEST_F(RunEditorTest, InterruptsAreIgnoredOnlyWhileTheEditorRuns) {
  // The editor interrupts its parent: kelmo lives on, and its own handling is back afterwards.
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  EXPECT_EQ(RunEditor("kill -INT $PPID; kill -QUIT $PPID; printf x >", {"file"}), std::nullopt);
  EXPECT_EQ(ReadBytes("file"), "x");
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  sigaction(SIGQUIT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_DFL);
}

}  // namespace
