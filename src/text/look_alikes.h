// Plain stand-ins for the typographic characters that keyboards, word
// processors and pasted mail put into text: dashes, curly quotes, the
// ellipsis and the wider spaces. Text in a character set that lacks them
// takes these instead of losing them.
#pragma once

#include <string_view>

// The ASCII look-alike of `code_point` (an en dash is "-", a curly double
// quote "\"", an ellipsis "..."), or an empty text when it has none.
std::string_view PlainLookAlike(char32_t code_point);
