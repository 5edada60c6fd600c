#include "text/printable.h"

#include <gtest/gtest.h>

TEST(Printable, EveryControlCharacterShowsAsAQuestionMark) {
  const struct {
    std::string_view Text, Shown;
  } cases[] = {
      {"plain.txt", "plain.txt"},
      {"a\x1b[2Jb", "a?[2Jb"},      // ESC
      {"\x07\x08\t\r\n", "?????"},  // BEL, BS, TAB, CR, LF
      {std::string_view("a\0b", 3), "a?b"},
      {"a\x7f"
       "b",
       "a?b"},  // DEL
      {"a\xc2\x9b"
       "31m",
       "a?31m"},  // U+009B, CSI in UTF-8
      {"a\xc2\x85"
       "b",
       "a?b"},                       // U+0085, NEL
      {"a\xc2\x80\xc2\x9f", "a??"},  // both ends of C1
      {"a\x9b"
       "b\x85",
       "a?b?"},  // C1 as single bytes
      {"Gr\xc3\xbc\xc3\x9f"
       "e",
       "Gr\xc3\xbc\xc3\x9f"
       "e"},                                     // Grüße stays
      {"\xc2\xa0\xc2\xa9", "\xc2\xa0\xc2\xa9"},  // U+00A0, U+00A9 are no controls
      // Bidi and zero-width controls: RLO, LRI, PDI, ALM, ZWSP, ZWJ, LRM, WJ, BOM.
      {"a\xe2\x80\xaegpj.exe", "a?gpj.exe"},
      {"\xe2\x81\xa6x\xe2\x81\xa9", "?x?"},
      {"\xd8\x9c\xe2\x80\x8b\xe2\x80\x8d\xe2\x80\x8e\xe2\x81\xa0\xef\xbb\xbf", "??????"},
      {"\xe2\x80\x90\xe2\x80\xaf", "\xe2\x80\x90\xe2\x80\xaf"},  // a hyphen and a narrow space stay
      {"end\xc2", "end\xc2"},                                    // a cut character at the end
      // Overlong forms of ESC and of CSI and a surrogate are no UTF-8: a
      // terminal that decodes them anyway finds no control left in them.
      {"\xe0\x80\x9b", "\xe0??"},
      {"\xc1\x9b", "\xc1?"},
      {"\xe0\x82\x9b", "\xe0??"},
      {"\xed\xa0\x80", "\xed\xa0?"},
  };
  for (const auto& c : cases) EXPECT_EQ(Printable(c.Text), c.Shown) << c.Text;
}
