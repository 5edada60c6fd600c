// ASCII letter case, the one case rule of settings keys and values and of
// file names: a..z and A..Z change, every other byte stays as it is.
#pragma once

constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
