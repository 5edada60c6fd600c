// Text for a locale that is not UTF-8, where only ASCII reads the same
// everywhere: each character its printable ASCII look-alike, else '?'.
#pragma once

#include <string>
#include <string_view>

#include "base/charset.h"

// `text` (in `set`) in printable ASCII: a dash becomes -, a curly quote " or
// ', the ellipsis ..., ä a, a line of the box set + - or |, a character
// without a look-alike '?'. A tab stays a tab, as it
// does when the text goes into a message.
std::string AsciiText(std::string_view text, Charset set);
