/*
 * Builds the outgoing line in the target set, deciding on the closing dot while the tagline is
 * still in its own set. The mark and the dot list are read in the configuration's set, so
 * characters are compared by code point, not by byte.
 */
#include "tagging/tagline_line.h"

#include "config/settings.h"
#include "text/charset_text.h"
#include "text/strings.h"

namespace {

constexpr std::size_t kChosenCharacters = 80;

bool EndsWithClosingDotCharacter(const Run& run, const Tagline& tagline) {
  if (tagline.Text.empty()) return false;
  std::size_t last = 0;
  // Walks from the front because a character may take several bytes; `last` ends up at the start
  // of the final one.
  for (std::size_t pos = 0; pos < tagline.Text.size(); pos += CharacterAt(tagline.Text.View(), pos, tagline.Set).Length)
    last = pos;
  const char32_t final_character = CharacterAt(tagline.Text.View(), last, tagline.Set).CodePoint;
  // Compared as stored, upper-cased: a lower-case final letter never matches.
  const std::string_view wanted = run.Settings.ClosingDotNeeded.View();
  for (std::size_t pos = 0; pos < wanted.size();) {
    const TextCharacter candidate = CharacterAt(wanted, pos, run.ConfigCharset);
    if (candidate.CodePoint == final_character) return true;
    pos += candidate.Length;
  }
  return false;
}

}  // namespace

std::string TaglineLine(const Run& run, Tagline tagline, Charset to) {
  // Trimmed first, so that blanks neither hide the final character nor count towards the 80.
  TrimBoth(tagline.Text);
  const ShortString<255>& mark = run.Settings.MarkSign;
  // The chosen tagline holds 80 characters at most, and the dot falls off
  // a tagline that already has 80.
  const bool closing_dot =
      EndsWithClosingDotCharacter(run, tagline) && CharacterCount(tagline.Text.View(), tagline.Set) < kChosenCharacters;
  const std::string converted_mark = ConvertText(mark.View(), run.ConfigCharset, to);
  std::string line = "... " + converted_mark + ConvertText(tagline.Text.View(), tagline.Set, to);
  if (closing_dot) line += '.';
  line += converted_mark;
  // The cut takes the closing mark first: with a 100-character mark and 80 of tagline, 71
  // characters of it remain.
  line.resize(CharactersPrefix(line, kMessageLineCharacters, to));
  return line;
}
