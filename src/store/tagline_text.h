// A tagline's text: at most 70 characters of up to 4 bytes, in its tagfile's
// character set.
#pragma once

#include "base/short_string.h"

inline constexpr int kMaxTaglineCharacters = 70;
using TaglineText = ShortString<4 * kMaxTaglineCharacters>;
