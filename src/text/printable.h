// Text from outside (a file name, TERM) made safe to print on a terminal: no
// control character of any kind reaches it, neither C0 nor DEL nor C1, as a
// single byte or in UTF-8; each shows as '?'. Everything else is kept as it
// is, so a UTF-8 name like "Grüße.tag" reads as itself.
#pragma once

#include <string>
#include <string_view>

std::string Printable(std::string_view text);
