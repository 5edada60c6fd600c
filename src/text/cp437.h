// The CP437 character set against Unicode: how each byte of a cell looks on a
// modern terminal, which byte a typed character stands for, and a plain ASCII
// stand-in for terminals that cannot show Unicode.
#pragma once

#include <cstdint>
#include <optional>

// The code point a cell holding `byte` is drawn with. Never a control
// character: 0 and 255 (the no-break space) are shown as a blank, 1-31 and
// 127 as the PC's pictures.
char32_t Cp437Glyph(std::uint8_t byte);

// The character a byte stands for when CP437 text is written out in UTF-8:
// its glyph, except that TAB stays a tab, 255 is the no-break space it is,
// and 0 (which has no picture) is a blank.
char32_t Cp437ToUnicode(std::uint8_t byte);

// The CP437 byte of a typed character (ä -> 132); nothing when CP437 has no
// such character.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t code_point);

// A printable ASCII look-alike of `byte` for a non-UTF-8 locale: lines become
// + - |, blocks #, accented letters their base letter, the rest '?'.
char Cp437Ascii(std::uint8_t byte);

// A printable ASCII look-alike of any character for a non-UTF-8 locale: the
// look-alike of its CP437 byte where CP437 has it, else '?'.
char AsciiLookAlike(char32_t code_point);
