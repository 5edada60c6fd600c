#include "text/blank_lines.h"

#include <wctype.h>

#include <cstdint>

#include "text/character_cells.h"
#include "text/cp437.h"
#include "text/unicode_locale.h"
#include "text/utf8.h"

namespace {

bool IsUnicodeWhiteSpace(char32_t c) {
  return c == U'\t' || c == U' ' || c == U'\u00A0' || c == U'\u1680' || (c >= U'\u2000' && c <= U'\u200A') ||
         c == U'\u202F' || c == U'\u205F' || c == U'\u3000';
}

// A visible character that is no letter or digit: punctuation or a symbol.
// Unicode's classes, whatever the user's locale; without a table at all no
// character beyond ASCII is one, so no text is lost as a ruler.
bool IsPunctuationOrSymbol(char32_t c) {
  if (c < 0x80) return c > ' ' && c < 0x7F && !((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'));
  const locale_t locale = UnicodeLocale();
  if (locale == static_cast<locale_t>(nullptr)) return false;
  // A character of no width (a format character such as U+200B) shows nothing to repeat.
  return iswpunct_l(static_cast<wint_t>(c), locale) != 0 && CharacterCells(c) > 0;
}

// The characters of a line, read in one of the two sets.
template <typename Visit>
bool EveryCharacter(std::string_view line, bool utf8, Visit visit) {
  for (std::size_t i = 0; i < line.size();) {
    char32_t c;
    if (utf8) {
      const Utf8Decoded decoded = DecodeUtf8(line, i);
      if (!decoded.Valid) return false;
      c = decoded.CodePoint;
      i += decoded.Length;
    } else {
      const auto byte = static_cast<std::uint8_t>(line[i++]);
      // Byte 255 is CP437's no-break space.
      c = byte < 0x80 ? char32_t{byte} : Cp437ToUnicode(byte);
    }
    if (!visit(c)) return false;
  }
  return true;
}

bool IsRulerIn(std::string_view line, bool utf8) {
  // Leading white space, then one character repeated, then trailing white space.
  char32_t repeated = 0;
  bool after = false;  // the repeated run has ended
  return EveryCharacter(line, utf8,
                        [&](char32_t c) {
                          if (IsUnicodeWhiteSpace(c)) {
                            after = repeated != 0;
                            return true;
                          }
                          if (after) return false;
                          if (repeated == 0) {
                            if (!IsPunctuationOrSymbol(c)) return false;
                            repeated = c;
                            return true;
                          }
                          return c == repeated;
                        }) &&
         repeated != 0;
}

}  // namespace

bool IsWhiteSpaceLine(std::string_view line) {
  // Read as either set: the file's own is known only once it is read whole.
  return EveryCharacter(line, true, IsUnicodeWhiteSpace) || EveryCharacter(line, false, IsUnicodeWhiteSpace);
}

bool IsRuler(std::string_view line) { return IsRulerIn(line, true) || IsRulerIn(line, false); }
