// The user's locale, as far as kelmo cares: whether it is UTF-8; and the
// locale that holds Unicode's own tables, the same whatever the user's is.
#pragma once

#include <locale.h>

// Asked without changing the program's own locale. Callers ask once a run:
// the locale does not change while kelmo runs.
bool UserLocaleIsUtf8();

// C.UTF-8, for character widths and letter case; made once, never changed.
// Null where the C library has no such locale.
locale_t UnicodeLocale();
