// kelmo --print: a tagline line on standard output, for a reader that takes
// its signature from a command (`set signature="...|"`) rather than from a file.
#pragma once

#include <cstdio>
#include <string_view>

#include "browser/run.h"

// The silent pick, whatever Shuffle says (ShuffleFiles, NoRepeat and the
// rest count as ever; `tagfile` when no shuffle file matches), and its
// tagline line with an LF on `out`: in UTF-8 when the locale is, else in
// printable ASCII. The tagline counts as written for NoRepeat. Nothing to
// pick: nothing on `out` and one line on standard error. The terminal is
// never opened and no message touched. A failed write is runtime error 101.
void PrintTagline(Run& run, std::string_view tagfile, std::FILE* out);
