#pragma once

#include <cstdint>

#include "base/charset.h"
#include "base/short_string.h"
#include "toolkit/console.h"

// The text of an input line: 80 characters of up to 4 bytes.
inline constexpr int kInputCharacters = 80;
using InputText = ShortString<4 * kInputCharacters>;

// Edits `text` in place in a one-row field of `width` cells that starts at
// the cursor, until CR, ESC or (when f10_ends) F10. Returns the ending key's
// character: 13, 27 (ESC or Ctrl-C) or 0. Edits stay after ESC; the cursor is
// hidden on return.
// The text's bytes are in `set`: a typed character is stored in it; one the
// set cannot hold becomes its plain look-alike (text/look_alikes.h) where it
// has one, and is otherwise not typed, which `left_out` (when given) reports. Typing never makes the text longer than
// max_len characters, and nothing is written outside the field; the text is
// shown character for character (a two-cell one takes two cells), so a typed
// control character takes its own cell. Everything is written in the caller's
// CurrentAttr. A width below 1 or past the end of the row, and a max_len
// outside 1..80 (the text's capacity), are held to those limits. When the
// terminal changes size, the console's Relayout in force draws the screen
// again and leaves the cursor where the field now starts; the field follows.
std::uint8_t EditLine(Console& console, InputText& text, Charset set, int width, int max_len, bool f10_ends,
                      bool* left_out = nullptr);
