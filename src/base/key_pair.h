// Key pairs: what a key read gives every layer, from the terminal backend up
// to the browser's key table.
#pragma once

#include <cstdint>

// (character, 0) for an ordinary key, (0, scan code) for an extended key.
// The character is the one typed, as a Unicode code point; which bytes it
// becomes depends on the text it is typed into.
struct KeyPair {
  char32_t KeyChar = 0;
  std::uint8_t KeyScan = 0;
  friend bool operator==(const KeyPair&, const KeyPair&) = default;
};

// Scan codes as the PC keyboard gives them.
namespace Scan {
inline constexpr std::uint8_t F1 = 59, F4 = 62, F10 = 68, Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77,
                              End = 79, Down = 80, PgDn = 81, Ins = 82, Del = 83, F11 = 133, F12 = 134;
}

inline constexpr KeyPair kEscKey{27, 0};
// Not a key: the terminal has changed size. No keyboard gives scan code 255.
inline constexpr KeyPair kResizeKey{0, 255};
