#include "browser/quoted_taglines.h"

#include <wctype.h>

#include "files/files.h"
#include "text/charset_text.h"
#include "text/unicode_locale.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsLetterOrDigit(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  const locale_t unicode = UnicodeLocale();
  // Without Unicode's tables a character beyond ASCII counts as a letter: no
  // mark is taken off that might be part of the tagline.
  return unicode == static_cast<locale_t>(nullptr) || iswalnum_l(static_cast<wint_t>(c), unicode) != 0;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The bytes after the quote marks and "... ", or nothing when the line is no
// quoted tagline line. Only ASCII is looked at, the same in both sets.
std::optional<std::string_view> AfterTheDots(std::string_view line) {
  std::size_t pos = 0;
  int quote_marks = 0;
  for (; pos < line.size() && (line[pos] == '>' || line[pos] == '|' || IsBlank(line[pos])); ++pos)
    quote_marks += line[pos] == '>' || line[pos] == '|' ? 1 : 0;
  if (quote_marks == 0 || !line.substr(pos).starts_with("... ")) return std::nullopt;
  return line.substr(pos + 4);
}

}  // namespace

std::optional<std::string> QuotedTagline(std::string_view line, Charset set) {
  const std::optional<std::string_view> after = AfterTheDots(line);
  if (!after) return std::nullopt;
  std::string_view text = TrimBlanks(*after);
  if (!text.empty()) {
    const TextCharacter first = CharacterAt(text, 0, set);
    std::size_t last_pos = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += CharacterAt(text, pos, set).Length) last_pos = pos;
    const TextCharacter last = CharacterAt(text, last_pos, set);
    // CP437's 0 and 255 read as blanks too.
    if (last_pos > 0 && first.CodePoint == last.CodePoint && !IsLetterOrDigit(first.CodePoint) &&
        first.CodePoint != U' ')
      text = TrimBlanks(text.substr(first.Length, last_pos - first.Length));
  }
  if (text.empty() || text.starts_with("...")) return std::nullopt;
  return std::string(text);
}

QuotedTaglines ReadQuotedTaglines(std::string_view message_path, const CharsetRule& rule, ReadWatch* watch) {
  // The set is known only at the end: the lines are kept as read, and their
  // marks told apart once it is.
  CharsetDetector detector;
  std::vector<std::pair<int, std::string>> lines;
  {
    TextFileReader message(message_path, "AdoptTagline", watch, &detector);
    for (int number = 1; !message.AtEnd(); ++number) {
      const TextLine line = message.ReadLine();
      if (AfterTheDots(line.View())) lines.emplace_back(number, line.View());
    }
  }
  QuotedTaglines quoted;
  quoted.Set = detector.Decide(rule);
  for (const auto& [number, line] : lines)
    if (std::optional<std::string> text = QuotedTagline(line, quoted.Set)) quoted.Taglines.push_back({number, *text});
  return quoted;
}
