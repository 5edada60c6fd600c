/*
 * Runs one table of texts through the conversion, in UTF-8 and in CP437, and compares the whole
 * result.
 */
#include "text/ascii_text.h"

#include <gtest/gtest.h>

namespace {

TEST(AsciiText, EveryCharacterIsPrintableAsciiInEitherSet) {
  struct Case {
    const char* Text;
    Charset Set;
    const char* Ascii;
  };
  // The split literal keeps the hex escape \xE1 from taking the following e as another digit. The
  // result can be longer than the character count, as the ellipsis becomes three dots, or shorter
  // than the input in bytes: the four-byte emoji becomes one '?'.
  const Case cases[] = {
      {"Plain words, 1 + 1 = 2!", Charset::Utf8, "Plain words, 1 + 1 = 2!"},
      {"Grüße aus Köln", Charset::Utf8, "Gruse aus Koln"},
      {"Gr\x81\xE1"
       "e aus K\x94ln",
       Charset::Cp437, "Gruse aus Koln"},
      {"\xDA\xC4\xBF\xB3", Charset::Cp437, "+-+|"},
      {"“Quoted” – it’s … here\u00A0now\u2009too", Charset::Utf8, "\"Quoted\" - it's ... here now too"},
      {"non-break\xFFspace", Charset::Cp437, "non-break space"},
      {"tab\there", Charset::Utf8, "tab\there"},
      {"tab\there", Charset::Cp437, "tab\there"},
      // No look-alike: one '?' a character, however many bytes it has.
      {"smile \xF0\x9F\x98\x80!", Charset::Utf8, "smile ?!"},
      {"bell \x07 and escape \x1B", Charset::Utf8, "bell ? and escape ?"},
      {"bad \xFF byte", Charset::Utf8, "bad ? byte"},
      {"", Charset::Utf8, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AsciiText(c.Text, c.Set), c.Ascii) << c.Text;
}

}  // namespace
