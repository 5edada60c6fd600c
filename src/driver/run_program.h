#pragma once

#include <string_view>
#include <vector>

#include "browser/run.h"
#include "tagging/tag_message.h"

// The whole run: the options, the usage banner, the settings and their file,
// the editor for --edit, one tagging level. `args` are the command's
// arguments (argv without the program name). Returns the exit status; a
// failed file operation escapes as RunError.
int RunProgram(Run& run, const std::vector<std::string_view>& args, const BrowseStep& browse);
