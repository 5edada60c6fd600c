// Directory search by a wildcard pattern, as the shuffle files need it.
#pragma once

#include <string_view>
#include <vector>

#include "toolkit/short_string.h"

// The file names (without directory) in the pattern's directory that match
// its name part: '*' and '?' as wildcards, ASCII case ignored; regular files
// only (read-only ones and links to regular files included), no directories,
// no names starting with '.'. One scan of the directory; the order is the
// directory's own.
std::vector<ShortString<255>> SearchDirectory(std::string_view pattern);

// True when `name` matches the wildcard `pattern` (ASCII case ignored).
bool WildcardMatch(std::string_view pattern, std::string_view name);
