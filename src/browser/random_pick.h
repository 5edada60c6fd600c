#pragma once

#include "browser/browser_state.h"
#include "config/run.h"

// Marks a random tagline that does not begin with "..."; false (Current
// unchanged) when the list has none.
bool RandomTagline(Run& run, BrowserState& state);
// A random file matching the pattern, with the pattern's directory part; empty when none.
ShortString<80> PickShuffleFile(Run& run, const ShortString<80>& pattern);
// Shuffle YES: a random tagline of a random shuffle file, without a window.
Tagline SilentPick(Run& run, BrowserState& state);
void RandomPick(Run& run, BrowserState& state);   // key r
void ShufflePick(Run& run, BrowserState& state);  // key R
