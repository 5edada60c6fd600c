#pragma once

#include <functional>

#include "browser/browser_state.h"
#include "browser/run.h"

// Runs one tagging level for a nested tagfile. The tagging layer hands it to
// the browser, so the browser can open a nested level without knowing how a
// message is tagged.
using NestedLevel = std::function<void(Run& run, std::string_view tagfile, std::string_view message)>;

// Names the level's tagfile: TagfileName for the frame, and TagfilePath,
// the file that the name as written stands for (ResolvePath).
void SetTagfile(BrowserState& state, std::string_view tagfile);

// Shows the level's tagfile and returns the chosen tagline, or empty for none.
Tagline BrowseTagfile(Run& run, BrowserState& state, const NestedLevel& nested_level);
