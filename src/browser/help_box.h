// F1 and ?: a box over the window that lists every key of the list, its
// dialogs and its input line, until the next key; what it covered comes back.
#pragma once

#include <span>
#include <string_view>

#include "browser/browser_state.h"
#include "browser/run.h"

// The box's lines, without their frame.
std::span<const std::string_view> KeyHelpLines();

void ShowKeyHelp(Run& run, BrowserState& state);
