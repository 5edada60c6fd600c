// Letter case for search, the same in every locale.
#pragma once

// The lower-case form of a letter of any script (Ä -> ä, Ø -> ø, É -> é);
// anything else unchanged.
char32_t LowerCaseLetter(char32_t code_point);
