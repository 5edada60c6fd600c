// Text from outside (a file name, TERM) made safe to print on a terminal: no
// control character of any kind reaches it, neither C0 nor DEL nor C1, as a
// single byte or in UTF-8, nor a bidi or zero-width control (U+202E would turn
// the rest of the line around, U+200B hide a difference between two names);
// each shows as '?'. Everything else is kept as it
// is, so a UTF-8 name like "Grüße.tag" reads as itself.
#pragma once

#include <string>
#include <string_view>

std::string Printable(std::string_view text);
