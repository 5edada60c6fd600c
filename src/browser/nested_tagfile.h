#pragma once

#include "browser/browse_tagfile.h"

// The file named in square brackets in the line, when it exists (as written,
// else without regard to case); else empty. The name leads from the config's
// folder, as the config's own names do.
std::string NestedTagfileName(const Run& run, std::string_view line);
// CR (or a stored F10 line) on a tagline that begins with "...": opens the
// named tagfile as a nested level, or shows why not; clears Accepted.
void NestingBranch(Run& run, BrowserState& state, const NestedLevel& nested_level);
