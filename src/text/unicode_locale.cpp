/*
 * Tries two spellings of the C.UTF-8 locale on first use, then keeps that result, null included.
 */
#include "text/unicode_locale.h"

locale_t UnicodeLocale() {
  static const locale_t kLocale = [] {
    locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (made == static_cast<locale_t>(nullptr))
      made = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
    return made;
  }();
  return kLocale;
}
