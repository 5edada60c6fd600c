#pragma once

#include <functional>

#include "base/short_string.h"
#include "browser/browse_tagfile.h"

// The browse step of a level: BrowseTagfile in the program, a stand-in with
// chosen taglines in tests.
using BrowseStep = std::function<Tagline(Run&, BrowserState&, const NestedLevel&)>;

// One tagging level: the ".TMP" test, the tagged-message check, the browse
// step, then the signature and the tagline line appended to the message.
// Neither name is cut; the message path is used exactly as given.
void TagMessage(Run& run, std::string_view tagfile, std::string_view message_path, const BrowseStep& browse);

// True when the path's extension (from the first '.' after the last '\', ':'
// or '/', cut to 4 characters) is exactly ".TMP".
bool HasTmpExtension(std::string_view message_path);
