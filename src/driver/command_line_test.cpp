/*
 * Feeds ParseCommandLine tables of argument lists and compares the result with what each row
 * expects. The first table holds lines that are accepted, the second lines that must end as
 * RunMode::Misuse with an exact Problem text, the third the pairs collected from --set. Each row
 * is parsed afresh, so rows share no state and can be added or moved freely. The last test only
 * looks for fixed pieces of text in UsageText.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Rows fill the fields by position and stop after the last one that matters. The omitted fields
// are still compared, as empty: {{"-h"}, RunMode::Help} also demands that no file, argument,
// config or editor came out.
struct Case {
  std::vector<std::string_view> Args;
  RunMode Mode;
  std::string File = "";
  // This list and ShellArgs have the same type, so swapping the two declarations would still
  // compile, and the rows would then check the wrong list.
  Strings EditorArgs = {};
  Strings ShellArgs = {};
  std::string Config = "";  // "" when none
  std::string Editor = "";
};

// The two argument lists treat empty strings differently: {"", "MSG.TMP", ""} leaves only
// "MSG.TMP" in ShellArgs, while {"-e", "", "f"} keeps the "" in EditorArgs. An unknown option such
// as "-x" ends the options like any other argument, so the "--tag" behind it stays plain text for
// the shell line. In the long --editor row, the editor and config are taken first, then --edit
// claims "+3" and "f", and the last of these becomes File.
TEST(ParseCommandLine, OptionsInFrontOfTheReaderShellLine) {
  const Case cases[] = {
      // The reader-shell line as it always was: nothing there is an option.
      {{}, RunMode::ReaderShell},
      {{"MSG.TMP"}, RunMode::ReaderShell, "", {}, {"MSG.TMP"}},
      {{"/?"}, RunMode::ReaderShell, "", {}, {"/?"}},
      {{"-?"}, RunMode::ReaderShell, "", {}, {"-?"}},
      {{"-x", "--tag", "F"}, RunMode::ReaderShell, "", {}, {"-x", "--tag", "F"}},
      {{"-tFILE"}, RunMode::ReaderShell, "", {}, {"-tFILE"}},
      {{"--help=1"}, RunMode::ReaderShell, "", {}, {"--help=1"}},
      {{"", "MSG.TMP", ""}, RunMode::ReaderShell, "", {}, {"MSG.TMP"}},
      // Options end at the first other argument, or at "--"; no reordering.
      {{"MSG.TMP", "--help"}, RunMode::ReaderShell, "", {}, {"MSG.TMP", "--help"}},
      {{"--", "--help"}, RunMode::ReaderShell, "", {}, {"--help"}},
      {{"-c", "my.cfg", "MSG.TMP"}, RunMode::ReaderShell, "", {}, {"MSG.TMP"}, "my.cfg"},
      {{"--config=my.cfg"}, RunMode::ReaderShell, "", {}, {}, "my.cfg"},
      {{"--config", "a.cfg", "--config", "b.cfg", "/?"}, RunMode::ReaderShell, "", {}, {"/?"}, "b.cfg"},
      // Help and version win where they stand.
      {{"-h"}, RunMode::Help},
      {{"--help", "MSG.TMP"}, RunMode::Help},
      {{"-c", "x", "--version"}, RunMode::Version, "", {}, {}, "x"},
      {{"-V"}, RunMode::Version},
      {{"--tag", "--help"}, RunMode::Tag, "--help"},  // a value is taken as it stands
      // Tagging any file.
      {{"-t", "msg.txt"}, RunMode::Tag, "msg.txt"},
      {{"--tag=/tmp/neomutt-x"}, RunMode::Tag, "/tmp/neomutt-x"},
      {{"--tag", "a", "--config", "c"}, RunMode::Tag, "a", {}, {}, "c"},
      // Everything after --edit is the editor's; the last is FILE.
      {{"-e", "f"}, RunMode::Edit, "f"},
      {{"--edit", "+12", "--", "-c", "x", "~/.article"}, RunMode::Edit, "~/.article", {"+12", "--", "-c", "x"}},
      {{"--editor", "vim -u NONE", "-c", "k.cfg", "--edit", "+3", "f"},
       RunMode::Edit,
       "f",
       {"+3"},
       {},
       "k.cfg",
       "vim -u NONE"},
      {{"--editor=nano", "-e", "", "f"}, RunMode::Edit, "f", {""}, {}, "", "nano"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    CommandLine line = ParseCommandLine(c.Args);
    // Problem is printed on a mismatch, so a row that unexpectedly turns into a misuse shows the
    // reason.
    EXPECT_EQ(line.Mode, c.Mode) << line.Problem;
    EXPECT_EQ(line.File, c.File);
    EXPECT_EQ(line.EditorArgs, c.EditorArgs);
    EXPECT_EQ(line.ShellArgs, c.ShellArgs);
    // value_or("") makes an unset option and one set to an empty string look alike here, so these
    // rows cannot tell the two apart.
    EXPECT_EQ(line.ConfigFile.value_or(""), c.Config);
    EXPECT_EQ(line.Editor.value_or(""), c.Editor);
  }
}

// Problem is compared word for word, including the spelling of the option it names: a lone "-c" is
// reported as "-c", but "-t" with an empty value as "--tag". An empty string never counts as a
// FILE, so "-e", "+1", "" is refused although an argument stands before it.
TEST(ParseCommandLine, KnownOptionsUsedWronglyAreMisuse) {
  const struct {
    std::vector<std::string_view> Args;
    std::string Problem;
  } cases[] = {
      {{"-c"}, "-c needs a FILE"},
      {{"--config"}, "--config needs a FILE"},
      {{"--config="}, "--config needs a FILE"},
      {{"--config", ""}, "--config needs a FILE"},
      {{"--tag"}, "--tag needs a FILE"},
      {{"-t", ""}, "--tag needs a FILE"},
      {{"--edit"}, "--edit needs a FILE"},
      {{"-e", "+1", ""}, "-e needs a FILE"},
      {{"--editor"}, "--editor needs a command"},
      {{"--editor", "vi", "MSG.TMP"}, "--editor goes with --edit"},
      {{"--editor", "vi", "--tag", "f"}, "--editor goes with --edit"},
      {{"--tag", "a", "b"}, "--tag takes one FILE, and \"b\" follows it"},
      {{"--tag", "a", "--tag", "b"}, "--init, --tag, --edit and --print go alone, once"},
      {{"--tag", "a", "--edit", "b"}, "--init, --tag, --edit and --print go alone, once"},
      {{"--init", "--tag", "b"}, "--init, --tag, --edit and --print go alone, once"},
      {{"--init", "--init"}, "--init, --tag, --edit and --print go alone, once"},
      {{"--init", "MSG.TMP"}, "--init takes no FILE, and \"MSG.TMP\" follows it"},
      {{"--print", "--tag", "f"}, "--init, --tag, --edit and --print go alone, once"},
      {{"--print", "--print"}, "--init, --tag, --edit and --print go alone, once"},
      {{"--print", "MSG.TMP"}, "--print takes no FILE, and \"MSG.TMP\" follows it"},
      {{"--editor", "vi", "--print"}, "--editor goes with --edit"},
      {{"--set", "t=x", "--init"}, "--set does not go with --init"},
      {{"--init", "--set=t=x"}, "--set does not go with --init"},
      {{"--set"}, "--set needs KEY=VALUE"},
      {{"--set="}, "--set needs KEY=VALUE"},
      {{"--set", "Taglines", "MSG.TMP"}, "--set needs KEY=VALUE, and \"Taglines\" has no ="},
      // A key that reaches no setting would do nothing, silently: it is refused.
      {{"--set", "Foo=bar", "--edit", "f"}, "--set: no setting begins with \"Foo\""},
      {{"--set", "Signaturefile=x", "--tag", "f"}, "--set: no setting begins with \"Signaturefile\""},
      {{"--set", "=x", "--tag", "f"}, "--set: no setting begins with \"\""},
      {{"--set", "Tag lines=x", "--tag", "f"}, "--set: no setting begins with \"Tag lines\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    CommandLine line = ParseCommandLine(c.Args);
    // Only Mode and Problem are pinned for a misuse; the rows say nothing about what the other
    // fields hold then.
    EXPECT_EQ(line.Mode, RunMode::Misuse);
    EXPECT_EQ(line.Problem, c.Problem);
  }
}

// The first '=' after the option splits key from value, and blanks around both are dropped:
// "--set=t = a=b c " gives "t" and "a=b c". An empty value is accepted, as in "si=", though an
// empty key is refused. Keys stay as typed, shortened or in capitals, and a repeated key is not
// merged: colorb keeps both 7 and 8, in that order.
TEST(ParseCommandLine, SetGoesWithEveryWayInAndKeepsItsOrder) {
  const struct {
    std::vector<std::string_view> Args;
    RunMode Mode;
    std::vector<std::pair<std::string, std::string>> Overrides;
  } cases[] = {
      {{"--set", "Taglines=work.txt", "MSG.TMP"}, RunMode::ReaderShell, {{"Taglines", "work.txt"}}},
      // The value runs to the end: an '=' or a blank inside it is its own.
      {{"--set=t = a=b c ", "--set", "si=", "--tag", "f"}, RunMode::Tag, {{"t", "a=b c"}, {"si", ""}}},
      {{"--set", "SHUFFLEF=*.tag", "--set", "s=yes", "--edit", "f"},
       RunMode::Edit,
       {{"SHUFFLEF", "*.tag"}, {"s", "yes"}}},
      {{"-c", "k.cfg", "--set", "colorb=7", "--set", "colorb=8"},
       RunMode::ReaderShell,
       {{"colorb", "7"}, {"colorb", "8"}}},
      {{"--config", "k.cfg", "--init"}, RunMode::Init, {}},
      {{"--print", "--set", "MarkSign=+", "-c", "k.cfg"}, RunMode::Print, {{"MarkSign", "+"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    CommandLine line = ParseCommandLine(c.Args);
    EXPECT_EQ(line.Mode, c.Mode) << line.Problem;
    // Plain pairs can be compared and printed by the test library, and comparing the whole vectors
    // checks the number and order of the overrides too.
    std::vector<std::pair<std::string, std::string>> overrides;
    for (const SettingOverride& o : line.Overrides) overrides.emplace_back(o.Key, o.Value);
    EXPECT_EQ(overrides, c.Overrides);
  }
}

TEST(CommandLineTexts, UsageNamesEveryWayInAndWhereTheConfigIs) {
  const std::string usage = UsageText();
  // The config path in this list has to agree with the one ConfigPlaces builds; a change of folder
  // or file name must be made in both.
  for (const char* needed :
       {"--help", "--version", "--config FILE", "--tag FILE", "--edit [ARG]... FILE", "--editor CMD", "--set KEY=VALUE",
        "--init", ".TMP", "$XDG_CONFIG_HOME/kelmo/kelmo.cfg", "man kelmo"})
    EXPECT_NE(usage.find(needed), std::string::npos) << needed;
}

}  // namespace
