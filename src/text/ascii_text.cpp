#include "text/ascii_text.h"

#include "text/charset_text.h"
#include "text/cp437.h"
#include "text/look_alikes.h"

std::string AsciiText(std::string_view text, Charset set) {
  std::string ascii;
  ascii.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const TextCharacter character = CharacterAt(text, pos, set);
    // A CP437 byte 9 is read as its picture, but text written out keeps the tab.
    if (text[pos] == '\t') {
      ascii += '\t';
    } else if (const std::string_view plain = PlainLookAlike(character.CodePoint); !plain.empty()) {
      ascii += plain;  // the typographic ones: dashes, curly quotes, the ellipsis, the wide spaces
    } else {
      ascii += AsciiLookAlike(character.CodePoint);
    }
    pos += character.Length;
  }
  return ascii;
}
