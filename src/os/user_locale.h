// The user's locale, as far as kelmo cares: whether it is UTF-8.
#pragma once

// Asked without changing the program's own locale. Callers ask once a run:
// the locale does not change while kelmo runs.
bool UserLocaleIsUtf8();
