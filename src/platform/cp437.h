// The CP437 character set against Unicode: how each byte of a cell looks on a
// modern terminal, which byte a typed character stands for, and a plain ASCII
// stand-in for terminals that cannot show Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The code point a cell holding `byte` is drawn with. Never a control
// character: 0 and 255 (the no-break space) are shown as a blank, 1-31 and
// 127 as the PC's pictures.
char32_t Cp437Glyph(std::uint8_t byte);

// The CP437 byte of a typed character (ä -> 132); nothing when CP437 has no
// such character.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t code_point);

// A printable ASCII look-alike of `byte` for a non-UTF-8 locale: lines become
// + - |, blocks #, accented letters their base letter, the rest '?'.
char Cp437Ascii(std::uint8_t byte);

// Appends the UTF-8 bytes of `code_point`.
void AppendUtf8(std::string& out, char32_t code_point);
