#include "browser/browse_tagfile.h"

// Until the list browser is built, no tagline is ever chosen.
ShortString<80> BrowseTagfile(Run&, BrowserState&, const NestedLevel&) { return {}; }
