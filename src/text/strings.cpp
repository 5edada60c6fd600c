#include "text/strings.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <utility>

#include "base/ascii_case.h"
#include "text/charset_text.h"
#include "text/letter_case.h"
#include "text/utf8.h"

namespace {

std::optional<std::uint32_t> DigitValue(char c, std::uint32_t base) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (base == 16 && c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  if (base == 16 && c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  return std::nullopt;
}

// Reads digits up to the end of `digits`, giving up as soon as the value
// passes `limit`, so that no amount of digits can overflow.
std::optional<std::uint64_t> ReadDigits(std::string_view digits, std::uint32_t base, std::uint64_t limit) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    std::optional<std::uint32_t> digit = DigitValue(c, base);
    if (!digit) return std::nullopt;
    value = value * base + *digit;
    if (value > limit) return std::nullopt;
  }
  return value;
}

}  // namespace

std::string FoldCase(std::string_view text, Charset set) {
  std::string folded;
  folded.reserve(text.size() * 2);
  AppendFoldedCase(folded, text, set);
  return folded;
}

void AppendFoldedCase(std::string& folded, std::string_view text, Charset set) {
  const auto printable_ascii = [](char byte) { return byte >= ' ' && byte <= '~'; };
  for (std::size_t pos = 0; pos < text.size();) {
    // Printable ASCII is the same character in both sets: most of a tagline
    // folds a run at a time, without being decoded.
    std::size_t end = pos;
    while (end < text.size() && printable_ascii(text[end])) ++end;
    if (end > pos) {
      const std::size_t from = folded.size();
      folded.append(text.substr(pos, end - pos));
      std::transform(folded.begin() + static_cast<std::ptrdiff_t>(from), folded.end(),
                     folded.begin() + static_cast<std::ptrdiff_t>(from), LowerAscii);
      pos = end;
      continue;
    }
    const TextCharacter character = CharacterAt(text, pos, set);
    AppendUtf8(folded, LowerCaseLetter(character.CodePoint));
    pos += character.Length;
  }
}

ShortString<255> RepeatText(std::string_view text, int count) {
  count = std::clamp(count, 0, 255);
  ShortString<255> result;
  if (text.size() == 1) {
    for (int i = 0; i < count; ++i) result.Append(text[0]);
    return result;
  }
  // Doubling: text repeated count div 2 times, appended to itself, plus one
  // more text for an odd count. The count has at most 8 bits, so this
  // recursion is at most 8 calls deep.
  if (count == 0) return result;
  if (count == 1) return ShortString<255>(text);
  result = RepeatText(text, count / 2);
  const ShortString<255> half = result;
  result.Append(half.View());
  if (count % 2 == 1) result.Append(text);
  return result;
}

std::int32_t StrToNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::uint32_t bits;
  if (i < text.size() && text[i] == '$') {
    // Hexadecimal: any 32 bits, read as a signed number; the sign then acts
    // in 32-bit arithmetic, so -$80000000 stays the lowest number.
    std::optional<std::uint64_t> value = ReadDigits(text.substr(i + 1), 16, 0xFFFFFFFFu);
    if (!value) return 0;
    bits = static_cast<std::uint32_t>(*value);
  } else {
    // Decimal: the magnitude of the lowest number is one more than that of
    // the highest, so the limit depends on the sign.
    const std::uint64_t highest = std::numeric_limits<std::int32_t>::max();
    std::optional<std::uint64_t> value = ReadDigits(text.substr(i), 10, negative ? highest + 1 : highest);
    if (!value) return 0;
    bits = static_cast<std::uint32_t>(*value);
  }
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);  // two's complement, as C++20 defines it
}

std::int32_t MinNumber(std::int32_t a, std::int32_t b) { return b < a ? b : a; }

std::int32_t ClampNumber(std::int32_t value, std::int32_t bound1, std::int32_t bound2) {
  if (bound2 < bound1) std::swap(bound1, bound2);
  if (value < bound1) return bound1;
  if (value > bound2) return bound2;
  return value;
}

std::string_view WithoutBlanksAround(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}
