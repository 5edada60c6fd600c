// The options a Linux reader or user gives, in front of the reader-shell
// command line (one message path, "/?" for the banner) that stays as it was.
//
// Options are read only at the start, up to the first argument that is not
// one of them, and never reordered; "--" ends them. What is left is the
// reader-shell command line: "-x", "-?" and "/?" are not options.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class RunMode {
  ReaderShell,  // the message path and the banner rules of the reader's shell
  Tag,          // --tag FILE
  Edit,         // --edit [ARG...] FILE
  Print,        // --print: one tagline line on standard output
  Init,         // --init: a starter kelmo.cfg and tagfile.txt
  Help,         // --help
  Version,      // --version
  Misuse,       // a known option used wrongly: usage on stderr, exit 64
};

// One --set KEY=VALUE, the key as given: it sets what a kelmo.cfg line with
// that key would set.
struct SettingOverride {
  std::string Key;
  std::string Value;
};

struct CommandLine {
  RunMode Mode = RunMode::ReaderShell;
  std::optional<std::string> ConfigFile;   // --config FILE
  std::optional<std::string> Editor;       // --editor CMD
  std::string File;                        // --tag FILE, or the last argument of --edit
  std::vector<std::string> EditorArgs;     // the ARGs of --edit, before FILE
  std::vector<std::string> ShellArgs;      // ReaderShell: what is left after the options
  std::vector<SettingOverride> Overrides;  // the --set options, in their order
  std::string Problem;                     // Misuse: what was wrong, for the user
};

CommandLine ParseCommandLine(const std::vector<std::string_view>& args);

// Exit status for a command line used wrongly (EX_USAGE).
inline constexpr int kUsageExitStatus = 64;

// The --help text; also printed on standard error after a misuse.
std::string UsageText();
// The --version text: name, version and the licence line.
std::string VersionText();
// The licence line, shared by --version and the banner.
std::string_view LicenceLine();
// The version number, set once in the build.
std::string_view KelmoVersion();
