/*
 * Checks the look-alike table from outside, with a case for each typographic character it maps and
 * others that must give an empty text.
 */
#include "text/look_alikes.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(PlainLookAlike, TypographicCharactersHavePlainOnes) {
  // U+2016 and U+2025 fall in gaps of the sorted table: the search for U+2016 stops at the entry
  // for U+2018, which must not be taken for a match. 0 and 0x10FFFF land before the first entry
  // and past the last.
  const struct {
    char32_t CodePoint;
    std::string_view Plain;
  } cases[] = {
      {U'‐', "-"},
      {U'‑', "-"},
      {U'‒', "-"},
      {U'–', "-"},
      {U'—', "-"},
      {U'―', "-"},
      {U'−', "-"},
      {U'‘', "'"},
      {U'’', "'"},
      {U'‚', "'"},
      {U'‛', "'"},
      {U'′', "'"},
      {U'“', "\""},
      {U'”', "\""},
      {U'„', "\""},
      {U'‟', "\""},
      {U'″', "\""},
      {U'‹', "<"},
      {U'›', ">"},
      {U'…', "..."},
      {U'\u00A0', " "},
      {U'\u202F', " "},
      {U'\u2002', " "},
      {U'\u2003', " "},
      {U'\u2007', " "},
      {U'\u2009', " "},
      // None: letters, ASCII itself, and what has no plain likeness.
      {U'a', ""},
      {U'-', ""},
      {U'"', ""},
      {U'ä', ""},
      {U'中', ""},
      {U'😀', ""},
      {U'☺', ""},
      {U'\u2016', ""},
      {U'\u2025', ""},
      {0, ""},
      {0x10FFFF, ""},
  };
  for (const auto& c : cases) {
    // The cast makes a failure print the code point as a hex number.
    EXPECT_EQ(PlainLookAlike(c.CodePoint), c.Plain) << "U+" << std::hex << static_cast<std::uint32_t>(c.CodePoint);
    // Every look-alike is printable ASCII, so that every character set holds it.
    for (char ch : c.Plain) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F);
  }
}

}  // namespace
