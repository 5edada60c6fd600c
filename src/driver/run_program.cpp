#include "driver/run_program.h"

#include "config/config_file.h"
#include "config/settings.h"
#include "toolkit/console.h"

namespace {

void ShowUsage(Console& console) {
  WriteLine(console, "");
  WriteLine(console, "kelmo 1.0 - a tagline picker for mail messages");
  WriteLine(console, "Released 2026-12-22. Free software: use, copy and share it as you like.");
  WriteLine(console, "Use from Quenderlin shell only. Read doc file for further information.");
}

}  // namespace

void RunProgram(Run& run, const std::vector<std::string_view>& shell_args, const BrowseStep& browse) {
  // A mail reader's command line has no empty arguments: blanks only
  // separate them. An empty one from a Linux shell is therefore no argument.
  std::vector<std::string_view> args;
  for (std::string_view arg : shell_args)
    if (!arg.empty()) args.push_back(arg);

  // The banner does not end the run: kelmo.cfg is still required and the
  // first argument is still tagged.
  if (args.size() != 1 || args[0] == "/?") ShowUsage(run.Console);

  RegisterBuiltInSettings(run.Config);
  ReadConfigFile(run.Config, "kelmo.cfg");

  // Measured here, just before the first level, so that the nesting limit
  // counts only the room the tagging levels take.
  run.DoneFlag = false;
  run.NestingDepth = 0;
  run.Stack = MarkStack();
  run.StackBase = FreeStackRoom(run.Stack);

  ShortString<255> tagfile_name = GetSetting(run.Config, kTaglines);
  ShortString<255> message_path = args.empty() ? std::string_view() : args[0];
  TagMessage(run, tagfile_name, message_path, browse);
}
