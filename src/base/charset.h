// The two character sets kelmo reads and writes: CP437, one byte a
// character, from the PC era, and UTF-8, one to four bytes a character.
#pragma once

#include <cstdint>

enum class Charset : std::uint8_t { Cp437, Utf8 };
