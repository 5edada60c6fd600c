// The taglines written lately, which the random picks keep away from: the
// setting NoRepeat says how many, run.RecentFile where they are kept from one
// run to the next. With NoRepeat 0 nothing is read or written.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/charset.h"
#include "browser/run.h"
#include "os/random.h"

// NoRepeat limited to 0..kMaxRecentTaglines; a value that is no number is 0.
int NoRepeatCount(const Run& run);

// The taglines the picks keep away from, oldest first: the last
// NoRepeatCount(run) remembered, or none when nothing is kept.
std::vector<std::string> RecentTaglines(const Run& run);

// Remembers a tagline that went into a message, in the character set
// `set`, as the most recent one (moved there when it is remembered already).
// Without a word when the file cannot be written: the message is tagged all
// the same.
void RememberTagline(const Run& run, std::string_view tagline, Charset set);

// A tagline as it is remembered and compared: in UTF-8, so that one tagline
// is the same in a file of either set, and without the blanks around it,
// which the message never gets either.
std::string RememberedText(std::string_view tagline, Charset set);

// The index in `candidates` (remembered texts) of the one to pick: drawn
// uniformly among those not in `recent`, else the one last used longest ago
// (drawn among equal texts). `candidates` is not empty.
std::size_t PickAvoidingRecent(RandomGenerator& generator, std::span<const std::string_view> candidates,
                               const std::vector<std::string>& recent);
