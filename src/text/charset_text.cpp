/*
 * Steps through text in either set: a CP437 character is one byte, so counts and cuts come from
 * arithmetic, while UTF-8 is walked with DecodeUtf8, whose length gives the next position.
 * Conversion and encoding go through the CP437 table in both directions, and a character without a
 * CP437 byte ends as '?' in a text but as no value when encoded alone.
 */
#include "text/charset_text.h"

#include <algorithm>

#include "text/cp437.h"

TextCharacter CharacterAt(std::string_view text, std::size_t pos, Charset set) {
  if (set == Charset::Cp437) return {Cp437Glyph(static_cast<std::uint8_t>(text[pos])), 1};
  const Utf8Decoded decoded = DecodeUtf8(text, pos);
  return {decoded.CodePoint, decoded.Length};
}

std::size_t CharacterCount(std::string_view text, Charset set) {
  if (set == Charset::Cp437) return text.size();
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += DecodeUtf8(text, pos).Length) ++count;
  return count;
}

std::size_t CharactersPrefix(std::string_view text, std::size_t count, Charset set) {
  if (set == Charset::Cp437) return std::min(count, text.size());
  std::size_t pos = 0;
  // Running out of text ends the walk too: 10 characters of "abc" give 3 bytes.
  for (std::size_t taken = 0; taken < count && pos < text.size(); ++taken) pos += DecodeUtf8(text, pos).Length;
  return pos;
}

std::string ConvertText(std::string_view text, Charset from, Charset to) {
  if (from == to) return std::string(text);
  std::string out;
  if (to == Charset::Utf8) {
    out.reserve(text.size() * 2);
    for (const char c : text) {
      const auto byte = static_cast<std::uint8_t>(c);
      // Byte 127 goes to the table with the bytes below 32, since its picture is no ASCII
      // character.
      if (byte >= 0x20 && byte < 0x7F) {
        out += c;
      } else {
        AppendUtf8(out, Cp437ToUnicode(byte));
      }
    }
    return out;
  }
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Decoded decoded = DecodeUtf8(text, pos);
    pos += decoded.Length;
    // Cp437FromUnicode has no byte for a tab or another control character, so without this branch
    // they would become '?'.
    if (decoded.CodePoint < 0x80) {
      out += static_cast<char>(decoded.CodePoint);
    } else {
      out += static_cast<char>(Cp437FromUnicode(decoded.CodePoint).value_or('?'));
    }
  }
  return out;
}

std::optional<Utf8Encoded> EncodeCharacter(char32_t code_point, Charset set) {
  if (set == Charset::Utf8) return EncodeUtf8(code_point);
  const std::optional<std::uint8_t> byte = Cp437FromUnicode(code_point);
  if (!byte) return std::nullopt;
  Utf8Encoded one;  // one byte, held the same way
  one.Bytes[0] = static_cast<char>(*byte);
  one.Length = 1;
  return one;
}
