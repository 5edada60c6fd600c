/*
 * Runs the text and number helpers over cases, mostly in tables, and compares the results with
 * expected values. Each table's loop streams the input after the check, so a failing row names
 * itself, and EXPECT lets the later rows still run. Only the case-folding test touches state
 * outside itself: it switches the process's character locale and puts it back at the end.
 */
#include "text/strings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Folding must not depend on the C library's current locale, so the table runs under two. Where
// the library lacks C.UTF-8, setlocale changes nothing and the second pass repeats the first.
TEST(FoldCase, EveryLetterOfBothSetsTheSameInEveryLocale) {
  struct Case {
    std::string Text;
    Charset Set;
    std::string Folded;  // UTF-8
  };
  const Case cases[] = {
      {"Love LOVE love", Charset::Cp437, "love love love"},
      {"\x8E\x84\x99\x94\x9A\x81", Charset::Cp437, "\xC3\xA4\xC3\xA4\xC3\xB6\xC3\xB6\xC3\xBC\xC3\xBC"},  // ÄäÖöÜü
      {"\x90\x82\xA5\xA4\x80\x87", Charset::Cp437, "\xC3\xA9\xC3\xA9\xC3\xB1\xC3\xB1\xC3\xA7\xC3\xA7"},  // ÉéÑñÇç
      {"\xE1", Charset::Cp437, "\xC3\x9F"},  // sharp s has no capital here
      {"Gr\x9A\xE1"
       "E aus K\x99LN!",
       Charset::Cp437,
       "gr\xC3\xBC\xC3\x9F"
       "e aus k\xC3\xB6ln!"},  // ASCII between others
      {"\xC3\x84\xC3\x98\xC3\x89\xCE\xA3\xD0\x96", Charset::Utf8,
       "\xC3\xA4\xC3\xB8\xC3\xA9\xCF\x83\xD0\xB6"},  // Ä Ø É Σ Ж
      {"Sm\xC3\x98RRE", Charset::Utf8, "sm\xC3\xB8rre"},
      {"\x01 1 \xE2\x80\x94", Charset::Utf8, "\x01 1 \xE2\x80\x94"},  // no letters: unchanged
  };
  const char* before = std::setlocale(LC_CTYPE, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string it returned.
  const std::string saved = before != nullptr ? before : "C";
  for (const char* locale : {"C", "C.UTF-8"}) {
    std::setlocale(LC_CTYPE, locale);
    for (const Case& c : cases)
      EXPECT_EQ(FoldCase(c.Text, c.Set), c.Folded) << locale << " " << testing::PrintToString(c.Text);
  }
  std::setlocale(LC_CTYPE, saved.c_str());
}

// An odd count takes one extra append: 5 copies of "abc" are 2 copies doubled to 4, plus one.
// Counts are clamped to 0..255 first, so -4 gives nothing and 300 acts as 255.
TEST(RepeatText, Cases) {
  struct Case {
    std::string Text;
    int Count;
    std::string Expected;
  };
  // 127 pairs are 254 characters, so only one more character fits and the last "b" is lost.
  std::string ab_127;
  for (int i = 0; i < 127; ++i) ab_127 += "ab";
  const Case cases[] = {
      {"ab", 3, "ababab"},
      {"ab", 1, "ab"},
      {"ab", 2, "abab"},
      {"abc", 5, "abcabcabcabcabc"},
      {"x", 300, std::string(255, 'x')},
      {"x", 255, std::string(255, 'x')},
      {"ab", 300, ab_127 + "a"},  // cut to 255 characters
      {"ab", 0, ""},
      {"ab", -4, ""},
      {"x", -1, ""},
      {"", 3, ""},
      {"", 300, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RepeatText(c.Text, c.Count).View(), c.Expected) << '"' << c.Text << "\" x " << c.Count;
  }
}

// 200 characters doubled to 400 are cut while appending; 300 are already cut when a count of 1
// copies the text.
TEST(RepeatText, LongTextIsCutAt255) {
  const std::string text(200, 'q');
  EXPECT_EQ(RepeatText(text, 2).View(), std::string(255, 'q'));
  EXPECT_EQ(RepeatText(std::string(300, 'q'), 1).View(), std::string(255, 'q'));
}

TEST(TrimBoth, Cases) {
  struct Case {
    std::string Text, Expected;
  };
  const Case cases[] = {
      {"", ""},
      {"    ", ""},
      {"  a b  ", "a b"},  // inner blanks stay
      {"abc", "abc"},
      {"   abc", "abc"},
      {"abc   ", "abc"},
      {"\tabc\t ", "\tabc\t"},  // only the blank counts
      {std::string(250, ' ') + "xy", "xy"},
  };
  for (const Case& c : cases) {
    ShortString<255> s(c.Text);
    TrimBoth(s);
    EXPECT_EQ(s.View(), c.Expected) << '"' << c.Text << '"';
  }
  ShortString<80> small("  file.sig ");
  TrimBoth(small);
  EXPECT_EQ(small.View(), "file.sig");
}

// Refused text gives 0, the same as a real zero. For -$FFFFFFFF the bits are all ones, and 0 minus
// them in 32 bits is 1. The last row is two characters long, so its NUL is read and refused as a
// digit.
TEST(StrToNumber, Cases) {
  struct Case {
    std::string Text;
    std::int32_t Expected;
  };
  const Case cases[] = {
      {"", 0},
      {"0", 0},
      {"12", 12},
      {"  12", 12},
      {"12 ", 0},  // trailing blank
      {"1 2", 0},
      {"-7", -7},
      {"+7", 7},
      {"  -7", -7},
      {"- 7", 0},
      {"--7", 0},
      {"+", 0},
      {"-", 0},
      {"$", 0},
      {"-$", 0},
      {"   ", 0},
      {"$1F", 31},
      {"$1f", 31},
      {"-$1F", -31},
      {"$G", 0},
      {"1F", 0},
      {"0x1F", 0},
      {"\t12", 0},  // only blanks lead
      {"007", 7},
      {"52", 52},
      {"2147483647", 2147483647},
      {"2147483648", 0},
      {"-2147483648", INT32_MIN},
      {"-2147483649", 0},
      {"99999999999999999999999999", 0},
      {"-99999999999999999999999999", 0},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", INT32_MIN},
      {"$FFFFFFFF", -1},
      {"-$FFFFFFFF", 1},
      {"-$80000000", INT32_MIN},  // the sign acts in 32 bits
      {"$100000000", 0},          // more than 32 bits
      {"$000000000000FF", 255},   // leading zeros add no bits
      {"$FFFFFFFFFFFFFFFFFFFFFFFF", 0},
      {std::string("1\0", 2), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrToNumber(c.Text), c.Expected) << '"' << c.Text << '"';
  }
}

TEST(MinNumber, SmallerOrFirst) {
  EXPECT_EQ(MinNumber(3, 5), 3);
  EXPECT_EQ(MinNumber(5, 3), 3);
  EXPECT_EQ(MinNumber(-2, -2), -2);
  EXPECT_EQ(MinNumber(INT32_MIN, INT32_MAX), INT32_MIN);
}

// Reversed bounds are swapped first: 3 with bounds 1 and 0 is limited to 0..1 and gives 1. Equal
// bounds leave one possible result.
TEST(ClampNumber, Cases) {
  struct Case {
    std::int32_t Value, Bound1, Bound2, Expected;
  };
  const Case cases[] = {
      {5, 10, 1, 5}, {0, 10, 1, 1}, {20, 1, 10, 10}, {3, 1, 0, 1},  {-3, 1, 0, 0},         {0, 1, 0, 0},
      {1, 1, 1, 1},  {7, 1, 1, 1},  {-7, 1, 1, 1},   {5, 1, 10, 5}, {INT32_MIN, 1, 10, 1}, {INT32_MAX, 1, 10, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClampNumber(c.Value, c.Bound1, c.Bound2), c.Expected)
        << c.Value << " in " << c.Bound1 << ".." << c.Bound2;
  }
}

}  // namespace
