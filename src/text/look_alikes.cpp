#include "text/look_alikes.h"

#include <algorithm>
#include <iterator>

namespace {

struct LookAlike {
  char32_t CodePoint;
  std::string_view Plain;
};

// Sorted by code point, for the binary search.
constexpr LookAlike kLookAlikes[] = {
    {U'\u00A0', " "},    // no-break space
    {U'\u2002', " "},    // en space
    {U'\u2003', " "},    // em space
    {U'\u2007', " "},    // figure space
    {U'\u2009', " "},    // thin space
    {U'\u2010', "-"},    // hyphen
    {U'\u2011', "-"},    // non-breaking hyphen
    {U'\u2012', "-"},    // figure dash
    {U'\u2013', "-"},    // en dash
    {U'\u2014', "-"},    // em dash
    {U'\u2015', "-"},    // horizontal bar
    {U'\u2018', "'"},    // left single quotation mark
    {U'\u2019', "'"},    // right single quotation mark, the typographic apostrophe
    {U'\u201A', "'"},    // single low-9 quotation mark
    {U'\u201B', "'"},    // single high-reversed-9 quotation mark
    {U'\u201C', "\""},   // left double quotation mark
    {U'\u201D', "\""},   // right double quotation mark
    {U'\u201E', "\""},   // double low-9 quotation mark
    {U'\u201F', "\""},   // double high-reversed-9 quotation mark
    {U'\u2026', "..."},  // horizontal ellipsis
    {U'\u202F', " "},    // narrow no-break space
    {U'\u2032', "'"},    // prime
    {U'\u2033', "\""},   // double prime
    {U'\u2039', "<"},    // single left-pointing angle quotation mark
    {U'\u203A', ">"},    // single right-pointing angle quotation mark
    {U'\u2212', "-"},    // minus sign
};

static_assert(std::is_sorted(std::begin(kLookAlikes), std::end(kLookAlikes),
                             [](const LookAlike& a, const LookAlike& b) { return a.CodePoint < b.CodePoint; }));

}  // namespace

std::string_view PlainLookAlike(char32_t code_point) {
  const auto* found = std::lower_bound(std::begin(kLookAlikes), std::end(kLookAlikes), code_point,
                                       [](const LookAlike& entry, char32_t c) { return entry.CodePoint < c; });
  return found != std::end(kLookAlikes) && found->CodePoint == code_point ? found->Plain : std::string_view();
}
