#include "text/character_cells.h"

#include <locale.h>
#include <wchar.h>

#include <array>

#include "text/unicode_locale.h"

namespace {

// The explicit embeddings, overrides and isolates, and the marks: each could
// reorder the rest of a row on a terminal that applies the bidirectional
// algorithm.
constexpr std::array<char32_t, 13> kBidiControls = {0x061C, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D,
                                                    0x202E, 0x2066, 0x2067, 0x2068, 0x2069, 0xFEFF};

}  // namespace

int CharacterCells(char32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return 1;
  if (code_point < 0xA0) return 0;  // C0, DEL, C1
  // Latin letters and their accents are one cell each, and most of what a
  // tagline holds beyond ASCII: no table to ask.
  if (code_point < 0x300) return 1;
  for (const char32_t control : kBidiControls)
    if (code_point == control) return 0;
  // Unicode's widths, whatever the user's locale.
  const locale_t locale = UnicodeLocale();
  if (locale == static_cast<locale_t>(nullptr)) return 1;  // no Unicode table at all: one cell each
  const locale_t previous = uselocale(locale);
  const int cells = wcwidth(static_cast<wchar_t>(code_point));
  uselocale(previous);
  return cells == 1 || cells == 2 ? cells : 0;
}
