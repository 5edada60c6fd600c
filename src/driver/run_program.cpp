#include "driver/run_program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "browser/recent_taglines.h"
#include "config/config_file.h"
#include "config/config_folder.h"
#include "config/settings.h"
#include "driver/command_line.h"
#include "driver/config_search.h"
#include "driver/run_editor.h"
#include "os/paths.h"
#include "text/printable.h"
#include "store/recent_file.h"
#include "os/run_error.h"
#include "toolkit/console.h"

namespace {

void ShowUsage(Console& console) {
  WriteLine(console, "");
  WriteLine(console, "kelmo " + std::string(KelmoVersion()) + " - a tagline picker for mail and news");
  WriteLine(console, "Released 2026-12-22. " + std::string(LicenceLine()));
  WriteLine(console, "Use from a mail or news reader: see kelmo --help and man kelmo.");
}

void Print(std::FILE* stream, const std::string& text) { std::fwrite(text.data(), 1, text.size(), stream); }

// The config file to read. Without --config, a config that is nowhere ends
// the run with error 2 as a missing kelmo.cfg always has, after one line
// that says where it was looked for.
std::string ConfigToRead(const CommandLine& line) {
  if (line.ConfigFile) return *line.ConfigFile;
  const std::vector<std::string> places =
      ConfigPlaces(line.Mode == RunMode::ReaderShell, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  std::string found = FirstPresentPlace(places);
  // Found as written, else without regard to case: the file that was found is the one read.
  if (!found.empty()) return ResolvePath(found);
  // The places come from the environment: no control character of theirs reaches the terminal.
  Print(stderr, Printable(NoConfigLine(places)) + "\n");
  ThrowFileError(ENOENT, FileStep::Open, "ReadConfigFile", places.empty() ? "kelmo.cfg" : places.front());
}

}  // namespace

int RunProgram(Run& run, const std::vector<std::string_view>& args, const BrowseStep& browse) {
  const CommandLine line = ParseCommandLine(args);
  switch (line.Mode) {
    case RunMode::Help:
      Print(stdout, UsageText());
      return 0;
    case RunMode::Version:
      Print(stdout, VersionText());
      return 0;
    case RunMode::Misuse:
      // The problem quotes an argument, which may hold any byte.
      Print(stderr, "kelmo: " + Printable(line.Problem) + "\n" + UsageText());
      return kUsageExitStatus;
    case RunMode::ReaderShell:
    case RunMode::Tag:
    case RunMode::Edit:
      break;
  }
  const bool reader_shell = line.Mode == RunMode::ReaderShell;

  // The banner does not end the run: the config is still required and the
  // first argument is still tagged.
  if (reader_shell && (line.ShellArgs.size() != 1 || line.ShellArgs[0] == "/?")) ShowUsage(run.Console);

  RegisterBuiltInSettings(run.Config);
  const std::string config = ConfigToRead(line);
  // Decided once the whole file is read: its own Charset line counts.
  run.ConfigCharset = ReadConfigFile(run.Config, std::string_view(config)).Decide(CharsetRuleOf(run));
  run.ConfigFolder = ConfigFolderOf(config);
  const char* home = std::getenv("HOME");
  run.Home = home != nullptr ? home : "";
  // Without NoRepeat not even the place of the state is looked into.
  if (NoRepeatCount(run) > 0) run.RecentFile = RecentFilePlace(std::getenv("XDG_STATE_HOME"), home);

  // After the config, so that a broken one ends the run before any editing.
  if (line.Mode == RunMode::Edit) {
    std::vector<std::string> editor_args = line.EditorArgs;
    editor_args.push_back(line.File);
    const std::string editor =
        ChooseEditor(line.Editor, std::getenv("VISUAL"), std::getenv("EDITOR"), std::getenv(kEditingVariable));
    if (std::optional<int> failed = RunEditor(editor, editor_args)) return *failed;
  }

  // Measured here, just before the first level, so that the nesting limit
  // counts only the room the tagging levels take.
  run.DoneFlag = false;
  run.NestingDepth = 0;
  run.Stack = MarkStack();
  run.StackBase = FreeStackRoom(run.Stack);
  // A reader names its files its own way; only its shell's names end in ".TMP".
  run.TagAnyName = !reader_shell;

  // The frame shows the stored, upper-cased name; the file is looked up as
  // the user wrote it first.
  const NamedTagfile tagfile(InConfigFolder(run, GetSetting(run.Config, kTaglines).View()),
                             InConfigFolder(run, GetWrittenSetting(run.Config, kTaglines).View()));
  // The message path is used exactly as the mail reader gave it, however long.
  std::string_view message_path;
  if (!reader_shell)
    message_path = line.File;
  else if (!line.ShellArgs.empty())
    message_path = line.ShellArgs[0];
  TagMessage(run, tagfile, message_path, browse);
  return 0;
}
