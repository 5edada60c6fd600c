// Text in one of the two character sets, taken a character at a time: how
// long a character is, where a cut after n characters falls, and the same
// text in the other set.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/charset.h"
#include "text/utf8.h"

struct TextCharacter {
  char32_t CodePoint = U' ';  // what it looks like: a CP437 byte's glyph, U+FFFD for a byte that is no UTF-8
  std::uint8_t Length = 1;    // its bytes
};

// The character that starts at byte `pos` (< text.size()).
TextCharacter CharacterAt(std::string_view text, std::size_t pos, Charset set);
// The number of characters: bytes in CP437; in UTF-8 each byte that is no
// UTF-8 counts as one.
std::size_t CharacterCount(std::string_view text, Charset set);
// The bytes of the first `count` characters, so that a cut never falls
// inside a character.
std::size_t CharactersPrefix(std::string_view text, std::size_t count, Charset set);
// The text in `to`. Into UTF-8, CP437 bytes 1-31 and 127 become their glyphs
// (a tab stays a tab); into CP437 a character that CP437 cannot hold becomes
// '?'. Between equal sets the bytes pass as they are.
std::string ConvertText(std::string_view text, Charset from, Charset to);
// The bytes of one character in `set`; nothing when the set cannot hold it.
std::optional<Utf8Encoded> EncodeCharacter(char32_t code_point, Charset set);
