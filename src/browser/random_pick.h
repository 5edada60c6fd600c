#pragma once

#include <span>
#include <string>
#include <string_view>

#include "browser/browser_state.h"
#include "config/run.h"

// Marks a random tagline that does not begin with "..."; false (Current
// unchanged) when the list has none.
bool RandomTagline(Run& run, BrowserState& state);
// The same among the tagline numbers (1-based) `numbers`; the generator must
// be seeded.
bool RandomTaglineAmong(Run& run, BrowserState& state, std::span<const int> numbers);
// The path of a random file matching the pattern (a name as written, of any
// length): the folder as found on disk and the file's name as listed; empty
// when none matches.
std::string PickShuffleFile(Run& run, std::string_view pattern);
// Shuffle YES: a random tagline of a random shuffle file, without a window.
Tagline SilentPick(Run& run, BrowserState& state);
void RandomPick(Run& run, BrowserState& state);   // key r
void ShufflePick(Run& run, BrowserState& state);  // key R
