/*
 * Turns the argument list into a CommandLine that says which mode to run and with what, or what
 * was wrong with the arguments. Parser reads one option at a time from the front and stops at the
 * first argument that is none, at "--", or at a misuse. ParseCommandLine then checks the
 * combinations that can only be judged once the options are read, and hands what is left to the
 * reader-shell mode. Nothing here opens a file or prints; the version and help texts are returned
 * as strings.
 */
#include "driver/command_line.h"

#include <algorithm>

#include "config/settings.h"
#include "text/strings.h"

#ifndef KELMO_VERSION
#error "KELMO_VERSION comes from the build: project() in CMakeLists.txt"
#endif

namespace {

// A key reaches a setting as in kelmo.cfg: the first whose name begins with
// it, in any case.
bool NamesASetting(std::string_view key) {
  // The empty key is refused first, because an empty text begins every name and would reach the
  // first setting.
  return !key.empty() && std::ranges::any_of(kBuiltInSettings, [key](const BuiltInSetting& setting) {
    return KeyBeginsName(setting.Name, key);
  });
}

// The methods share one convention: true means go on with the next argument, false means stop,
// whether the options ended or a misuse was noted in Line. Args is only a reference, so the
// caller's vector has to outlive the parser.
struct Parser {
  const std::vector<std::string_view>& Args;
  // Index of the first argument not yet consumed; once the options end, what is left starts here.
  std::size_t Next = 0;
  CommandLine Line;

  // Returns false so that a caller can report and stop in one statement. It replaces any mode
  // chosen before.
  bool Misuse(std::string problem) {
    Line.Mode = RunMode::Misuse;
    Line.Problem = std::move(problem);
    return false;
  }

  // The value of an option that takes one: "--name=VALUE" or the argument
  // after it. An empty value counts as none. False after a misuse.
  bool TakeValue(std::string_view arg, std::string_view short_name, std::string_view long_name,
                 std::string_view value_name, std::optional<std::string>& into) {
    std::string_view value;
    if (arg == short_name || arg == long_name) {
      // The caller has already moved Next past the option itself, so Next is the place of its
      // value.
      if (Next >= Args.size()) return Misuse(std::string(arg) + " needs " + std::string(value_name));
      value = Args[Next++];
    } else {
      // Reached only when the caller has matched "--name=". For "--tag=a.txt" the name has 5
      // characters, so the value starts at 6.
      value = arg.substr(long_name.size() + 1);  // after "--name="
    }
    if (value.empty()) return Misuse(std::string(long_name) + " needs " + std::string(value_name));
    // An option given twice keeps its last value, as with --config and --editor.
    into = std::string(value);
    return true;
  }

  bool SetMode(RunMode mode) {
    // ReaderShell doubles as "no mode chosen yet", so a second mode option is refused even when it
    // repeats the first.
    if (Line.Mode != RunMode::ReaderShell) return Misuse("--init, --tag, --edit and --print go alone, once");
    Line.Mode = mode;
    return true;
  }

  // KEY=VALUE, checked here so that a misspelt key ends the run before the
  // editor or anything else has started.
  bool Override(std::string_view pair) {
    // Only the first sign separates, so the value may contain more of them: "MarkSign==" sets the
    // mark to "=". The value may also be empty, as in "Signature=".
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos)
      return Misuse("--set needs KEY=VALUE, and \"" + std::string(pair) + "\" has no =");
    std::string key(WithoutBlanksAround(pair.substr(0, equals)));
    // The key is only checked here, and is stored as it was given, abbreviated or not.
    if (!NamesASetting(key)) return Misuse("--set: no setting begins with \"" + key + "\"");
    Line.Overrides.push_back({std::move(key), std::string(WithoutBlanksAround(pair.substr(equals + 1)))});
    return true;
  }

  // One argument at `next`. False when the options have ended (or after a misuse).
  bool Option() {
    if (Next >= Args.size()) return false;
    std::string_view arg = Args[Next];
    // The name must end there or be followed by "=", so "--settings" is not taken for --set.
    auto is_long = [&arg](std::string_view name) {
      return arg == name || (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=');
    };
    // A reader's shell never passes an empty argument; one from a Linux shell is none.
    if (arg.empty()) {
      ++Next;
      return true;
    }
    if (arg == "--") {
      // Consumed, so that the marker itself isn't passed on as a message path.
      ++Next;
      return false;
    }
    if (arg == "-h" || arg == "--help" || arg == "-V" || arg == "--version") {
      // Wins over a mode chosen earlier and ends the reading at once, so later arguments aren't
      // even checked.
      Line.Mode = (arg == "-h" || arg == "--help") ? RunMode::Help : RunMode::Version;
      return false;
    }
    // The short form takes its value only from the next argument; "-cFILE" matches nothing here
    // and ends the options.
    if (arg == "-c" || is_long("--config")) {
      ++Next;
      return TakeValue(arg, "-c", "--config", "a FILE", Line.ConfigFile);
    }
    if (is_long("--editor")) {
      ++Next;
      return TakeValue(arg, "", "--editor", "a command", Line.Editor);
    }
    if (is_long("--set")) {
      ++Next;
      std::optional<std::string> pair;
      return TakeValue(arg, "", "--set", "KEY=VALUE", pair) && Override(*pair);
    }
    // Compared whole, since it takes no value: "--init=x" is not an option and ends them.
    if (arg == "--init") {
      ++Next;
      return SetMode(RunMode::Init);
    }
    if (arg == "--print") {
      ++Next;
      return SetMode(RunMode::Print);
    }
    if (arg == "-t" || is_long("--tag")) {
      ++Next;
      std::optional<std::string> file;
      // The mode comes first, so "--print --tag" is reported as two modes and not as a missing
      // FILE.
      if (!SetMode(RunMode::Tag) || !TakeValue(arg, "-t", "--tag", "a FILE", file)) return false;
      Line.File = *file;
      return true;
    }
    if (arg == "-e" || arg == "--edit") {
      ++Next;
      if (!SetMode(RunMode::Edit)) return false;
      // Everything after it is the editor's, the last argument being FILE.
      if (Next >= Args.size() || Args.back().empty()) return Misuse(std::string(arg) + " needs a FILE");
      // With "--edit -R msg" the editor gets "-R" and FILE is "msg". With FILE alone the range is
      // empty. Even "--help" goes to the editor here.
      Line.EditorArgs.assign(Args.begin() + static_cast<std::ptrdiff_t>(Next), Args.end() - 1);
      Line.File = Args.back();
      // Marks every argument as used, so that none is left over for the checks after the loop.
      Next = Args.size();
      return false;
    }
    return false;  // the first argument that is not an option
  }
};

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string_view>& args) {
  Parser parser{args, 0, {}};
  // All the work is done in the condition; each true means one more argument was dealt with.
  while (parser.Option()) {
  }
  CommandLine& line = parser.Line;
  // These three need no further checks, and returning now keeps the first problem found from being
  // replaced.
  if (line.Mode == RunMode::Help || line.Mode == RunMode::Version || line.Mode == RunMode::Misuse) return line;

  std::vector<std::string> rest;
  for (std::size_t i = parser.Next; i < args.size(); ++i)
    if (!args[i].empty()) rest.emplace_back(args[i]);

  // Checked after the loop, so that --set is refused with --init in whichever order they come. The
  // first branch that fits gives the one problem reported.
  if (line.Editor && line.Mode != RunMode::Edit) {
    parser.Misuse("--editor goes with --edit");
  } else if (line.Mode == RunMode::Init && !line.Overrides.empty()) {
    // --init writes files that last; a setting for one run has no place there.
    parser.Misuse("--set does not go with --init");
  } else if (line.Mode == RunMode::Init && !rest.empty()) {
    parser.Misuse("--init takes no FILE, and \"" + rest.front() + "\" follows it");
  } else if (line.Mode == RunMode::Print && !rest.empty()) {
    parser.Misuse("--print takes no FILE, and \"" + rest.front() + "\" follows it");
  } else if (line.Mode == RunMode::Tag && !rest.empty()) {
    parser.Misuse("--tag takes one FILE, and \"" + rest.front() + "\" follows it");
  } else if (line.Mode == RunMode::ReaderShell) {
    // The other modes never get here with arguments left: --edit has used them all, and the
    // branches above refuse them for the rest.
    line.ShellArgs = std::move(rest);
  }
  return line;
}

std::string_view KelmoVersion() { return KELMO_VERSION; }

std::string_view LicenceLine() { return "Free software under the MIT License."; }

std::string VersionText() { return "kelmo " + std::string(KelmoVersion()) + "\n" + std::string(LicenceLine()) + "\n"; }

// Keep this in step with Parser::Option, which doesn't read it: an option added there has to be
// described here by hand.
std::string UsageText() {
  return "Usage: kelmo [OPTION]... MESSAGE\n"
         "       kelmo [OPTION]... --tag FILE\n"
         "       kelmo [OPTION]... [--editor CMD] --edit [ARG]... FILE\n"
         "       kelmo [OPTION]... --print\n"
         "       kelmo [--config FILE] --init\n"
         "Pick a tagline and append it, after your signature, to a mail or news message.\n"
         "\n"
         "  -t, --tag FILE      tag FILE, whatever its name\n"
         "  -e, --edit [ARG]... FILE\n"
         "                      run the editor on FILE (ARGs go to it as well), then tag FILE;\n"
         "                      every argument after --edit is the editor's\n"
         "      --editor CMD    the editor for --edit; else $VISUAL, else $EDITOR, else vi\n"
         "      --print         print one random tagline line, as it would go into a message,\n"
         "                      for a reader's signature command; touches no message\n"
         "  -c, --config FILE   read the settings from FILE\n"
         "      --set KEY=VALUE set a setting for this run, after the config (KEY as in\n"
         "                      kelmo.cfg, abbreviations too); may be given again\n"
         "      --init          write a starter kelmo.cfg and tagfile.txt into the config\n"
         "                      folder (or FILE of --config and beside it), keeping any there\n"
         "  -h, --help          print this help and exit\n"
         "  -V, --version       print the version and exit\n"
         "      --              end of the options\n"
         "\n"
         "A MESSAGE is tagged only when its file name has the extension .TMP (upper case),\n"
         "as a reader's shell names it; any other is left alone.\n"
         "\n"
         "Settings come from --config FILE; else, for a MESSAGE only, from kelmo.cfg in the\n"
         "current folder; else from $XDG_CONFIG_HOME/kelmo/kelmo.cfg (~/.config/kelmo/kelmo.cfg).\n"
         "Without any, --tag, --edit and --print take the built-in settings; a MESSAGE ends\n"
         "with error 2.\n"
         "\n"
         "Settings, keys, files and exit status: man kelmo\n";
}
