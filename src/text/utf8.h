// The one UTF-8 decoder and encoder of kelmo.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What stands in for a byte that is not valid UTF-8, and for a character
// that must not reach the screen.
inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

struct Utf8Decoded {
  char32_t CodePoint = kReplacementCharacter;
  std::uint8_t Length = 1;  // bytes taken: 1..4, and 1 for a byte that starts no valid character
  bool Valid = false;
};

// The bytes of the UTF-8 character that `lead` starts: 1 for ASCII, 2 to 4,
// or 0 for a byte that starts none (a continuation byte, C0 and C1, which
// could only start overlong forms, and F5 to FF).
std::uint8_t Utf8SequenceLength(std::uint8_t lead);

// The character that starts at `pos` (< text.size()). An invalid byte (a
// stray continuation byte, an overlong form, a surrogate, a value beyond
// U+10FFFF, a sequence cut short) is taken alone, as U+FFFD.
Utf8Decoded DecodeUtf8(std::string_view text, std::size_t pos);

struct Utf8Encoded {
  std::array<char, 4> Bytes{};
  std::uint8_t Length = 0;
  std::string_view View() const { return std::string_view(Bytes.data(), Length); }
};

// The UTF-8 bytes of a code point (a surrogate or a value beyond U+10FFFF
// gives those of U+FFFD).
Utf8Encoded EncodeUtf8(char32_t code_point);
inline void AppendUtf8(std::string& out, char32_t code_point) { out += EncodeUtf8(code_point).View(); }
