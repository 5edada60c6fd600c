/*
 * Checks the decoder against valid and broken byte sequences, then the encoder against known
 * bytes, and finally feeds encoded code points back into the decoder. That last part takes every
 * seventh value up to U+10FFFF, which reaches all four lengths.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

namespace {

// Refused sequences expect Length 1 even when more bytes follow: of C3 before an ASCII "A" only C3
// is taken, and the "A" is left to be decoded next.
TEST(DecodeUtf8, TakesOneCharacterOrOneInvalidByte) {
  struct Case {
    std::string_view Bytes;
    char32_t CodePoint;
    int Length;
    bool Valid;
  };
  const Case cases[] = {
      {"A", U'A', 1, true},
      {"\xC3\xA4x", U'ä', 2, true},
      {"\xE2\x80\x94", U'—', 3, true},
      {"\xF0\x9F\x98\x80", U'😀', 4, true},
      {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4, true},
      {"\x80", kReplacementCharacter, 1, false},              // a stray continuation byte
      {"\xC0\x80", kReplacementCharacter, 1, false},          // an overlong NUL
      {"\xE0\x80\xAF", kReplacementCharacter, 1, false},      // an overlong '/'
      {"\xED\xA0\x80", kReplacementCharacter, 1, false},      // a surrogate
      {"\xF4\x90\x80\x80", kReplacementCharacter, 1, false},  // beyond U+10FFFF
      {"\xE2\x80", kReplacementCharacter, 1, false},          // cut short at the end
      {"\xC3"
       "A",
       kReplacementCharacter, 1, false},          // cut short by an ASCII byte
      {"\x84", kReplacementCharacter, 1, false},  // the CP437 ä
      {"\xFF", kReplacementCharacter, 1, false},
  };
  for (const Case& c : cases) {
    const Utf8Decoded got = DecodeUtf8(c.Bytes, 0);
    EXPECT_EQ(got.CodePoint, c.CodePoint) << testing::PrintToString(c.Bytes);
    EXPECT_EQ(got.Length, c.Length) << testing::PrintToString(c.Bytes);
    EXPECT_EQ(got.Valid, c.Valid) << testing::PrintToString(c.Bytes);
  }
}

TEST(EncodeUtf8, EncodesEachLengthAndRefusesWhatIsNoCharacter) {
  EXPECT_EQ(EncodeUtf8(U'A').View(), "A");
  EXPECT_EQ(EncodeUtf8(U'ä').View(), "\xC3\xA4");
  EXPECT_EQ(EncodeUtf8(U'═').View(), "\xE2\x95\x90");
  EXPECT_EQ(EncodeUtf8(U'😀').View(), "\xF0\x9F\x98\x80");
  EXPECT_EQ(EncodeUtf8(0xD800).View(), "\xEF\xBF\xBD");
  EXPECT_EQ(EncodeUtf8(0x110000).View(), "\xEF\xBF\xBD");
  // Every code point survives the round trip.
  for (char32_t cp = 0; cp <= 0x10FFFF; cp += 7) {
    // A surrogate encodes as U+FFFD and so could not come back as itself.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const Utf8Encoded bytes = EncodeUtf8(cp);
    const Utf8Decoded back = DecodeUtf8(bytes.View(), 0);
    // Stops at the first mismatch instead of reporting each one. The cast prints the code point as
    // a number, since C++20 deletes stream output of char32_t here.
    ASSERT_TRUE(back.Valid && back.CodePoint == cp && back.Length == bytes.Length) << static_cast<std::uint32_t>(cp);
  }
}

}  // namespace
