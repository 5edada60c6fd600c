// The rule that keeps a tagfile free of repeats: a text is already in it when
// a tagline of the list holds the same characters, blanks around either
// ignored. A tagline the list holds cut (its line is longer than 70
// characters) is never the same as a text that fits.
#pragma once

#include <string_view>

#include "browser/browser_state.h"
#include "browser/run.h"

// The number (1-based) of the first tagline of the level's list that is the
// same as `text`, or 0 when none is. `text` is in the list's set.
int FindSameTagline(const BrowserState& state, std::string_view text);

// What a tagline already in the tagfile gets instead of being stored again:
// tagline `number` marked, "Already in the tagfile" until a key, and then
// taken as if it had been chosen (a "..." line opens its nested tagfile).
void TakeSameTagline(Run& run, BrowserState& state, int number);
