// The locale that holds Unicode's own tables (character widths, letter case),
// the same whatever the user's locale is.
#pragma once

#include <locale.h>

// C.UTF-8, made once, never changed. Null where the C library has no such
// locale.
locale_t UnicodeLocale();
