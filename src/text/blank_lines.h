// Lines that say nothing: nothing but white space, or a ruler between
// sections of a collection. Such a line is never a tagline, in any file.
#pragma once

#include <string_view>

// White space in either character set a tagfile may be in: TAB, blank, the
// no-break and the other Unicode spaces (U+00A0, U+1680, U+2000 to U+200A,
// U+202F, U+205F, U+3000) in UTF-8, and the no-break space of CP437, byte
// 255, which is no UTF-8 at all.
bool IsWhiteSpaceLine(std::string_view line);

// One character that is no letter or digit, repeated, with white space
// around it allowed: "*", "--", "  =====  ". A smiley such as ":-)" is no
// ruler: it has more than one character.
bool IsRuler(std::string_view line);

// Nothing but white space (an empty line too), or a ruler.
inline bool SaysNothing(std::string_view line) { return IsWhiteSpaceLine(line) || IsRuler(line); }
