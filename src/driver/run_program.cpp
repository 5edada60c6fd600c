#include "driver/run_program.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "browser/recent_taglines.h"
#include "config/config_file.h"
#include "config/config_folder.h"
#include "config/settings.h"
#include "driver/command_line.h"
#include "driver/config_search.h"
#include "driver/editor_change.h"
#include "driver/print_tagline.h"
#include "driver/run_editor.h"
#include "driver/starter_files.h"
#include "driver/starter_texts.h"
#include "os/descriptor.h"
#include "os/paths.h"
#include "os/run_error.h"
#include "os/system_calls.h"
#include "store/recent_file.h"
#include "text/printable.h"
#include "toolkit/console.h"

namespace {

void ShowUsage(Console& console) {
  WriteLine(console, "");
  WriteLine(console, "kelmo " + std::string(KelmoVersion()) + " - a tagline picker for mail and news");
  WriteLine(console, "Released 2026-12-22. " + std::string(LicenceLine()));
  WriteLine(console, "Use from a mail or news reader: see kelmo --help and man kelmo.");
}

void Print(std::FILE* stream, const std::string& text) { std::fwrite(text.data(), 1, text.size(), stream); }

// Why the config at `path` could not be read, for the line before the report.
std::string WhyUnreadable(const std::string& path) {
  const Descriptor file(OpenPath(path, O_RDONLY));
  if (!file.IsOpen()) return std::strerror(errno);
  struct stat info {};
  const bool folder = fstat(file.Get(), &info) == 0 && S_ISDIR(info.st_mode);
  return folder ? "it is a folder" : "it could not be read to its end";
}

// After --edit the message is the editor's work, whatever goes wrong in kelmo.
constexpr std::string_view kAsTheEditorLeftIt = "; the message is as the editor left it";

// A config that cannot be read: its line on standard error, then the run
// ends with `error`. After the editor, the line alone, and false.
bool ConfigFailure(const std::string& line, const RunError& error, bool after_editing) {
  if (!after_editing) {
    Print(stderr, line + "\n");
    throw error;
  }
  Print(stderr, line + std::string(kAsTheEditorLeftIt) + "\n");
  return false;
}

// Where the settings come from: a config file, or, with none anywhere under
// --tag and --edit, the built-in settings alone (`File` empty) with the
// config folder as the base of their names.
struct ConfigChoice {
  std::string File;
  std::string Folder;
  std::vector<std::string> Places;  // none found: where it was looked for
};

ConfigChoice ChooseConfig(const CommandLine& line) {
  if (line.ConfigFile) return {*line.ConfigFile, ConfigFolderOf(*line.ConfigFile), {}};
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  std::vector<std::string> places = ConfigPlaces(line.Mode == RunMode::ReaderShell, xdg, home);
  const std::string found = FirstPresentPlace(places);
  // Found as written, else without regard to case: the file that was found is the one read.
  if (!found.empty()) return {ResolvePath(found), ConfigFolderOf(found), {}};
  // A reader's editor step is not to fail for want of a config: it runs as
  // other programs do without theirs.
  const std::string folder = ConfigFolderPlace(xdg, home);
  if (line.Mode != RunMode::ReaderShell && !folder.empty()) return {"", folder, {}};
  return {"", "", std::move(places)};
}

// The settings: the built-in ones, kelmo.cfg, then every --set. A config
// that is nowhere ends a run of the reader-shell command line with error 2,
// as a missing kelmo.cfg always has, after one line that says where it was
// looked for; a config that cannot be read, after one that says why. False
// when that happened after the editor of --edit, and the run is to end.
bool LoadSettings(Run& run, const CommandLine& line) {
  const bool after_editing = line.Mode == RunMode::Edit;
  RegisterBuiltInSettings(run.Config);
  const ConfigChoice config = ChooseConfig(line);
  if (config.File.empty() && config.Folder.empty()) {
    const std::string first = config.Places.empty() ? "kelmo.cfg" : config.Places.front();
    // The places come from the environment: no control character of theirs reaches the terminal.
    return ConfigFailure(Printable(NoConfigLine(config.Places)),
                         RunError{2, ShortString<255>("ReadConfigFile (" + first + ")")}, after_editing);
  }
  CharsetDetector config_bytes;
  if (!config.File.empty()) {
    try {
      config_bytes = ReadConfigFile(run.Config, std::string_view(config.File));
    } catch (const RunError& error) {
      return ConfigFailure(
          "kelmo: cannot read the config " + Printable(config.File) + ": " + WhyUnreadable(config.File), error,
          after_editing);
    }
  }
  // As a kelmo.cfg line would set it, after every line of the file.
  for (const SettingOverride& setting : line.Overrides)
    SetSettingByPrefix(run.Config, std::string_view(setting.Key), std::string_view(setting.Value));
  // Parsed once every setting is in, the --set ones too; the config's set is
  // decided then: the file's own Charset line counts, and a --set one.
  run.Settings = ParseSettings(run.Config);
  run.ConfigCharset = config_bytes.Decide(CharsetRuleOf(run));
  run.Names.ConfigFolder = config.Folder;
  const char* home = std::getenv("HOME");
  run.Names.Home = home != nullptr ? home : "";
  // Without NoRepeat not even the place of the state is looked into.
  if (NoRepeatCount(run) > 0) run.RecentFile = RecentFilePlace(std::getenv("XDG_STATE_HOME"), home);
  return true;
}

// --init: the starter files where no file of their names is; run again, it
// changes nothing and says so.
int RunInit(const CommandLine& line) {
  const std::string config = line.ConfigFile
                                 ? *line.ConfigFile
                                 : ConfigFolderPlace(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")) + "kelmo.cfg";
  if (!line.ConfigFile && config == "kelmo.cfg") {
    Print(stderr, "kelmo: neither XDG_CONFIG_HOME nor HOME is set; kelmo --init --config FILE writes FILE\n");
    ThrowFileError(ENOENT, FileStep::Open, "Init", config);
  }
  const std::string tagfile = ConfigFolderOf(config) + std::string(kStarterTagfileName);
  const bool config_written = WriteNewFile(config, kStarterConfig, "Init");
  const bool tagfile_written = WriteNewFile(tagfile, kStarterTagfile, "Init");
  Print(stdout, InitReport(Printable(config), config_written, Printable(tagfile), tagfile_written));
  return 0;
}

// The tagfile of Taglines, by the name as the user wrote it: shown so, and
// looked up so first.
std::string ConfiguredTagfile(const Run& run) { return InConfigFolder(run.Names, run.Settings.Taglines.View()); }

// Everything after the options and the editor: the settings and one tagging level.
int TagTheMessage(Run& run, const CommandLine& line, const BrowseStep& browse) {
  const bool reader_shell = line.Mode == RunMode::ReaderShell;
  if (!LoadSettings(run, line)) return 0;

  // Measured here, just before the first level, so that the nesting limit
  // counts only the room the tagging levels take.
  run.DoneFlag = false;
  run.NestingDepth = 0;
  run.Stack = MarkStack();
  run.StackBase = FreeStackRoom(run.Stack);
  // A reader names its files its own way; only its shell's names end in ".TMP".
  run.TagAnyName = !reader_shell;

  const std::string tagfile = ConfiguredTagfile(run);
  // The message path is used exactly as the mail reader gave it, however long.
  std::string_view message_path;
  if (!reader_shell)
    message_path = line.File;
  else if (!line.ShellArgs.empty())
    message_path = line.ShellArgs[0];
  TagMessage(run, tagfile, message_path, browse);
  return 0;
}

// --edit: the editor first, before kelmo reads anything of its own, so that
// nothing of kelmo's can keep anyone from writing. Once the editor has
// exited with 0 the run does too: a failure of kelmo's own leaves the
// message as the editor left it and says so in one line.
int EditThenTag(Run& run, const CommandLine& line, const BrowseStep& browse) {
  std::vector<std::string> editor_args = line.EditorArgs;
  editor_args.push_back(line.File);
  const FileSnapshot before = TakeSnapshot(line.File);
  const std::string editor =
      ChooseEditor(line.Editor, std::getenv("VISUAL"), std::getenv("EDITOR"), std::getenv(kEditingVariable));
  if (std::optional<int> failed = RunEditor(editor, editor_args)) return *failed;
  // Left as it was: the reader then sees an unchanged message and may throw it away.
  if (!ChangedSince(before, line.File)) return 0;
  try {
    return TagTheMessage(run, line, browse);
  } catch (const RunError& error) {
    // The terminal first, so that the line lands on the user's own screen.
    run.Console.Backend->Restore();
    Print(stderr, "kelmo: " + Printable(RunErrorReport(error).View()) + std::string(kAsTheEditorLeftIt) + "\n");
  } catch (const std::bad_alloc&) {
    run.Console.Backend->Restore();
    Print(stderr, "kelmo: out of memory" + std::string(kAsTheEditorLeftIt) + "\n");
  }
  return 0;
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
    case RunMode::Init:
      return RunInit(line);
    case RunMode::Print:
      LoadSettings(run, line);
      PrintTagline(run, ConfiguredTagfile(run), stdout);
      return 0;
    case RunMode::ReaderShell:
    case RunMode::Tag:
    case RunMode::Edit:
      break;
  }
  // The banner does not end the run: the config is still required and the
  // first argument is still tagged.
  if (line.Mode == RunMode::ReaderShell && (line.ShellArgs.size() != 1 || line.ShellArgs[0] == "/?"))
    ShowUsage(run.Console);
  return line.Mode == RunMode::Edit ? EditThenTag(run, line, browse) : TagTheMessage(run, line, browse);
}
