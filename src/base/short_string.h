// ShortString<N>: a fixed-capacity, length-prefixed string of CP437 bytes.
//
// Every text of kelmo is one. Assigning or appending past the capacity keeps
// the first N bytes, so each "at most N characters" limit is enforced by the
// type instead of by scattered substr calls. The layout is exactly one length
// byte followed by N bytes, which is what makes a TaglineList of 920
// ShortString<70> exactly 65,320 bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

template <std::size_t N>
struct ShortString {
  static_assert(N >= 1 && N <= 255, "a ShortString holds at most 255 bytes");

  std::uint8_t length = 0;
  std::array<char, N> chars;  // only the first `length` bytes are meaningful

  ShortString() = default;
  ShortString(std::string_view text) { Assign(text); }  // NOLINT: implicit on purpose
  ShortString(const char* text) { Assign(std::string_view(text)); }
  template <std::size_t M>
  ShortString(const ShortString<M>& other) { Assign(other.view()); }

  static constexpr std::size_t Capacity() { return N; }

  void Assign(std::string_view text) {
    length = static_cast<std::uint8_t>(std::min(text.size(), N));
    if (length > 0) std::memcpy(chars.data(), text.data(), length);
  }

  std::size_t size() const { return length; }
  bool empty() const { return length == 0; }
  std::string_view view() const { return std::string_view(chars.data(), length); }
  std::string str() const { return std::string(view()); }
  const char* data() const { return chars.data(); }

  // 0-based access; callers that count from 1 as the algorithms do subtract one.
  char& operator[](std::size_t i) { return chars[i]; }
  char operator[](std::size_t i) const { return chars[i]; }
  std::uint8_t byte(std::size_t i) const { return static_cast<std::uint8_t>(chars[i]); }

  void Clear() { length = 0; }
  void Append(char c) {
    if (length < N) chars[length++] = c;
  }
  void Append(std::string_view text) {
    std::size_t n = std::min(text.size(), N - length);
    if (n > 0) std::memcpy(chars.data() + length, text.data(), n);
    length = static_cast<std::uint8_t>(length + n);
  }
  // Inserts before 0-based position `pos` (pos <= size()); the last byte falls off when full.
  void Insert(std::size_t pos, char c) {
    if (pos > length || pos >= N) return;
    std::size_t last = length < N ? length : N - 1;  // when full, the last byte falls off
    for (std::size_t i = last; i > pos; --i) chars[i] = chars[i - 1];
    chars[pos] = c;
    length = static_cast<std::uint8_t>(last + 1);
  }
  void Erase(std::size_t pos) {
    std::size_t len = std::min<std::size_t>(length, N);  // lets the compiler see the bound
    if (pos >= len) return;
    for (std::size_t i = pos + 1; i < len; ++i) chars[i - 1] = chars[i];
    length = static_cast<std::uint8_t>(len - 1);
  }
  void Truncate(std::size_t n) {
    if (n < length) length = static_cast<std::uint8_t>(n);
  }

  friend bool operator==(const ShortString& a, const ShortString& b) { return a.view() == b.view(); }
  friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }
};
