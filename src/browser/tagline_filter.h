// Which taglines a filter text lets through: those that hold every word of
// it, in any order, without regard to case (folded as the search folds).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/charset.h"
#include "browser/tagline_list.h"
#include "store/tagline_text.h"

// Every tagline of a list folded once, one after the other in one buffer:
// each key typed into the filter then only looks for its words.
struct FoldedTaglines {
  std::string Text;
  std::vector<std::uint32_t> Ends;  // tagline n (1-based) is Text[Ends[n-1] .. Ends[n])
};

FoldedTaglines FoldTaglines(const TaglineList& taglines, Charset set);
// Tagline `number` (1-based) as folded.
std::string_view FoldedTagline(const FoldedTaglines& folded, int number);

// The words of a filter text in `set`, split at blanks, each folded; empty
// for a text of blanks only.
std::vector<std::string> FilterWords(std::string_view text, Charset set);

// The tagline numbers 1..count.
std::vector<int> AllTaglines(int count);
// Keeps, in their order, the numbers of `shown` whose taglines hold every one
// of `words`. No words keep them all.
void KeepMatching(std::vector<int>& shown, const FoldedTaglines& folded, const std::vector<std::string>& words);
