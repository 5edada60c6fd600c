#include "os/user_locale.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

namespace {

bool IsUtf8Codeset(const char* codeset) {
  return codeset != nullptr && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
}

}  // namespace

locale_t UnicodeLocale() {
  static const locale_t kLocale = [] {
    locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (made == static_cast<locale_t>(nullptr))
      made = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
    return made;
  }();
  return kLocale;
}

bool UserLocaleIsUtf8() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return false;
  const bool utf8 = IsUtf8Codeset(nl_langinfo_l(CODESET, locale));
  freelocale(locale);
  return utf8;
}
