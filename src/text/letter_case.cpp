/*
 * Lowers ASCII without a locale and everything else with towlower_l in the locale from
 * UnicodeLocale.
 */
#include "text/letter_case.h"

#include <wctype.h>

#include "base/ascii_case.h"
#include "text/unicode_locale.h"

char32_t LowerCaseLetter(char32_t code_point) {
  if (code_point < 0x80) return static_cast<unsigned char>(LowerAscii(static_cast<char>(code_point)));
  const locale_t locale = UnicodeLocale();
  // With no such locale, letters beyond ASCII stay unchanged.
  if (locale == static_cast<locale_t>(nullptr)) return code_point;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(code_point), locale));
}
