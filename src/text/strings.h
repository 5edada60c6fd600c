// Small text and number helpers shared across kelmo. Results are texts of at
// most 255 characters; anything longer is cut there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/charset.h"
#include "base/short_string.h"

// The text in UTF-8 with every letter in lower case, whatever its set: two
// texts fold alike when they differ only in the case of their letters.
std::string FoldCase(std::string_view text, Charset set);
// FoldCase(text, set) appended to `folded`: for folding many texts into one
// buffer without a string for each.
void AppendFoldedCase(std::string& folded, std::string_view text, Charset set);
// The text `count` times (count limited to 0..255), cut to 255 characters.
ShortString<255> RepeatText(std::string_view text, int count);

// `text` without the blanks (only byte 32) at its start and its end.
std::string_view WithoutBlanksAround(std::string_view text);

// Removes blanks (only byte 32) from the end, then from the start.
template <std::size_t N>
void TrimBoth(ShortString<N>& text) {
  const std::string_view kept = WithoutBlanksAround(text.View());
  // The kept part moves down within the same buffer, so the copy may overlap.
  if (!kept.empty() && kept.data() != text.Chars.data()) std::memmove(text.Chars.data(), kept.data(), kept.size());
  text.Truncate(kept.size());
}

// The whole text as a signed 32-bit number, or 0 when it is not one: leading
// blanks, an optional sign, then decimal digits or '$' and hexadecimal digits,
// running to the end of the text.
std::int32_t StrToNumber(std::string_view text);
// The smaller of the two; a when they are equal.
std::int32_t MinNumber(std::int32_t a, std::int32_t b);
// The value limited to the range between the two bounds, in either order.
std::int32_t ClampNumber(std::int32_t value, std::int32_t bound1, std::int32_t bound2);
