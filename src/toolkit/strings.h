// Small text and number helpers shared across kelmo.
#pragma once

#include <cstdint>
#include <string_view>

#include "toolkit/short_string.h"

std::uint8_t UpCaseGerman(std::uint8_t ch);
ShortString<255> UpperGerman(std::string_view text);
// The result holds at most 255 bytes, whatever the width.
ShortString<255> CenterText(std::string_view text, int width);
ShortString<255> RepeatText(std::string_view text, int count);
// Only declared here: a caller with a new N links only if the template is instantiated for that N
// where its body is defined.
template <std::size_t N>
void TrimBoth(ShortString<N>& text);
std::int32_t StrToNumber(std::string_view text);
std::int32_t MinNumber(std::int32_t a, std::int32_t b);
std::int32_t ClampNumber(std::int32_t value, std::int32_t bound1, std::int32_t bound2);
