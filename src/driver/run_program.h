#pragma once

#include <string_view>
#include <vector>

#include "config/run.h"
#include "tagging/tag_message.h"

// The whole run: usage banner, settings, kelmo.cfg, one tagging level.
// `args` are the command's arguments (argv without the program name); empty
// ones do not count. A failed file operation escapes as RunError.
void RunProgram(Run& run, const std::vector<std::string_view>& args, const BrowseStep& browse);
