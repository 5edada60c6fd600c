/*
 * Checks cutting, counting, converting and encoding against literal bytes, so a wrong length or
 * table entry shows as a byte difference. The cases run the same kinds of character through both
 * sets, with stray bytes and characters that CP437 lacks among them.
 */
#include "text/charset_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CharactersPrefix, CutsAfterWholeCharactersOnly) {
  // 2-, 3- and 4-byte characters: 70 of them are 140, 210 and 280 bytes.
  for (const std::string one : {"\xC3\xA4", "\xE2\x80\x94", "\xF0\x9F\x98\x80"}) {
    std::string line;
    for (int i = 0; i < 150; ++i) line += one;
    EXPECT_EQ(CharactersPrefix(line, 70, Charset::Utf8), 70 * one.size());
    EXPECT_EQ(CharacterCount(line, Charset::Utf8), 150u);
    // Read as CP437, the same bytes are cut at byte 70, which for the 3-byte character lies inside
    // the 24th one (23 * 3 = 69).
    EXPECT_EQ(CharactersPrefix(line, 70, Charset::Cp437), 70u);
  }
  // A byte that is no UTF-8 counts as one character.
  EXPECT_EQ(CharacterCount("a\x84"
                           "b\xE2\x80",
                           Charset::Utf8),
            5u);
  EXPECT_EQ(CharactersPrefix("abc", 10, Charset::Utf8), 3u);
}

TEST(ConvertText, BetweenTheSets) {
  struct Case {
    std::string Text;
    Charset From, To;
    std::string Converted;
  };
  // A character CP437 lacks gives a single '?' whatever its length: the 3 bytes of € and the 4 of
  // the emoji each shrink to one. The pairs with equal sets show that bytes pass unread.
  const Case cases[] = {
      {"\x01\x02\x03 \x0E\x7F", Charset::Cp437, Charset::Utf8,
       "\xE2\x98\xBA\xE2\x98\xBB\xE2\x99\xA5 \xE2\x99\xAB\xE2\x8C\x82"},
      {"a\tb", Charset::Cp437, Charset::Utf8, "a\tb"},
      {"\x84\x94\x81\xE1\xC9\xFF", Charset::Cp437, Charset::Utf8,
       "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xE2\x95\x94\xC2\xA0"},
      {"\xE2\x98\xBA \xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0", Charset::Utf8, Charset::Cp437,
       "\x01 \x84 ? ? \xFF"},
      {"\xCE\xB2\xCE\xBC", Charset::Utf8, Charset::Cp437, "\xE1\xE6"},  // Greek beta and mu are the ROM's ß and µ
      {"a\tb\x84", Charset::Utf8, Charset::Cp437, "a\tb?"},             // a byte that is no UTF-8
      {"\xC3\xA4", Charset::Utf8, Charset::Utf8, "\xC3\xA4"},
      {"\x84\x01", Charset::Cp437, Charset::Cp437, "\x84\x01"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConvertText(c.Text, c.From, c.To), c.Converted) << testing::PrintToString(c.Text);
}

TEST(EncodeCharacter, OnlyWhatTheSetHolds) {
  // The arrow needs a value to be there, so it is used just where the set holds the character.
  EXPECT_EQ(EncodeCharacter(U'ä', Charset::Cp437)->View(), "\x84");
  EXPECT_FALSE(EncodeCharacter(U'€', Charset::Cp437));
  EXPECT_FALSE(EncodeCharacter(U'—', Charset::Cp437));
  EXPECT_EQ(EncodeCharacter(U'—', Charset::Utf8)->View(), "\xE2\x80\x94");
}

}  // namespace
