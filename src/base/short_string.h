// ShortString<N>: a fixed-capacity, length-prefixed string of bytes.
//
// Every text of kelmo is one. Assigning or appending past the capacity keeps
// the first N bytes, so each byte limit is enforced by the type instead of by
// scattered substr calls. The bytes are CP437 or UTF-8 (base/charset.h says
// which); a text of at most n characters of up to 4 bytes each is held by a
// ShortString<4 * n>, and cut to n characters by the charset's own cut. The
// layout is a length (one byte up to 255, two bytes above) followed by N
// bytes, so a list of them is one block with no allocation per text.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

template <std::size_t N>
struct ShortString {
  static_assert(N >= 1 && N <= 1020, "a ShortString holds at most 255 characters of 4 bytes");
  using LengthType = std::conditional_t<(N <= 255), std::uint8_t, std::uint16_t>;

  LengthType Length = 0;
  std::array<char, N> Chars;  // only the first `Length` bytes are meaningful

  ShortString() = default;
  ShortString(std::string_view text) { Assign(text); }  // NOLINT: implicit on purpose
  ShortString(const char* text) { Assign(std::string_view(text)); }
  template <std::size_t M>
  ShortString(const ShortString<M>& other) {
    Assign(other.View());
  }

  static constexpr std::size_t Capacity() { return N; }

  void Assign(std::string_view text) {
    Length = static_cast<LengthType>(std::min(text.size(), N));
    if (Length > 0) std::memcpy(Chars.data(), text.data(), Length);
  }

  std::size_t size() const { return Length; }
  bool empty() const { return Length == 0; }
  std::string_view View() const { return std::string_view(Chars.data(), Length); }
  std::string Str() const { return std::string(View()); }
  const char* data() const { return Chars.data(); }

  // 0-based access; callers that count from 1 as the algorithms do subtract one.
  char& operator[](std::size_t i) { return Chars[i]; }
  char operator[](std::size_t i) const { return Chars[i]; }
  std::uint8_t Byte(std::size_t i) const { return static_cast<std::uint8_t>(Chars[i]); }

  void Clear() { Length = 0; }
  void Append(char c) {
    if (Length < N) Chars[Length++] = c;
  }
  void Append(std::string_view text) {
    std::size_t n = std::min(text.size(), N - Length);
    if (n > 0) std::memcpy(Chars.data() + Length, text.data(), n);
    Length = static_cast<LengthType>(Length + n);
  }
  // Inserts before 0-based position `pos` (pos <= size()); the last byte falls off when full.
  void Insert(std::size_t pos, char c) {
    if (pos > Length || pos >= N) return;
    std::size_t last = Length < N ? Length : N - 1;  // when full, the last byte falls off
    for (std::size_t i = last; i > pos; --i) Chars[i] = Chars[i - 1];
    Chars[pos] = c;
    Length = static_cast<LengthType>(last + 1);
  }
  void Erase(std::size_t pos) {
    std::size_t len = std::min<std::size_t>(Length, N);  // lets the compiler see the bound
    if (pos >= len) return;
    for (std::size_t i = pos + 1; i < len; ++i) Chars[i - 1] = Chars[i];
    Length = static_cast<LengthType>(len - 1);
  }
  void Truncate(std::size_t n) {
    if (n < Length) Length = static_cast<LengthType>(n);
  }

  friend bool operator==(const ShortString& a, const ShortString& b) { return a.View() == b.View(); }
  friend bool operator==(const ShortString& a, std::string_view b) { return a.View() == b; }
};
