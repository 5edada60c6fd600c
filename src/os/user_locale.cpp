/*
 * Loads a separate locale object, compares its codeset name and frees it; a locale that cannot be
 * loaded counts as not UTF-8.
 */
#include "os/user_locale.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

namespace {

bool IsUtf8Codeset(const char* codeset) {
  return codeset != nullptr && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
}

}  // namespace

bool UserLocaleIsUtf8() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return false;
  // Compared before freelocale, since the name may belong to the locale object.
  const bool utf8 = IsUtf8Codeset(nl_langinfo_l(CODESET, locale));
  freelocale(locale);
  return utf8;
}
