#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "browser/browser_state.h"
#include "browser/run.h"

// Marks a random tagline that does not begin with "..."; false (Current
// unchanged) when the list has none.
bool RandomTagline(Run& run, BrowserState& state);
// The same among the tagline numbers (1-based) `numbers`; the generator must
// be seeded.
bool RandomTaglineAmong(Run& run, BrowserState& state, std::span<const int> numbers);
// The path of a random text file matching the pattern (a name as written,
// of any length): the folder as found on disk and the file's name as listed;
// empty when none matches. Binary files are never picked.
std::string PickShuffleFile(Run& run, std::string_view pattern);

// A draw of ShuffleWeight TAGLINE: the file and its tagline (both 0-based)
// drawn so that each of the taglines counted is equally likely. `counts`
// holds each file's number of taglines to choose from, and their sum is not 0.
struct TaglineDraw {
  std::size_t File = 0;
  std::int64_t Index = 0;
};
TaglineDraw DrawAmongAllTaglines(RandomGenerator& generator, std::span<const std::int64_t> counts);

// Shuffle YES: a random tagline of the shuffle files, without a window.
Tagline SilentPick(Run& run, BrowserState& state);
void RandomPick(Run& run, BrowserState& state);   // key r
void ShufflePick(Run& run, BrowserState& state);  // key R
