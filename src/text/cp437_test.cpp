#include "text/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <string>

#include "text/utf8.h"

namespace {

// Turns a code point into text that compares with the literals below and reads as the glyph in a
// failure message.
std::string Utf8(char32_t code_point) {
  std::string out;
  AppendUtf8(out, code_point);
  return out;
}

TEST(Cp437Glyph, ShowsThePcPicturesAndTheBoxSet) {
  struct Case {
    int Byte;
    const char* Glyph;
  };
  const Case cases[] = {
      {0, " "},   {1, "☺"},   {7, "•"},   {8, "◘"},   {10, "◙"},  {13, "♪"},  {27, "←"},  {31, "▼"},  {32, " "},
      {65, "A"},  {126, "~"}, {127, "⌂"}, {128, "Ç"}, {132, "ä"}, {148, "ö"}, {154, "Ü"}, {176, "░"}, {179, "│"},
      {186, "║"}, {187, "╗"}, {188, "╝"}, {191, "┐"}, {192, "└"}, {196, "─"}, {200, "╚"}, {201, "╔"}, {205, "═"},
      {217, "┘"}, {218, "┌"}, {219, "█"}, {223, "▀"}, {225, "ß"}, {254, "■"}, {255, " "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8(Cp437Glyph(static_cast<std::uint8_t>(c.Byte))), c.Glyph) << "byte " << c.Byte;
  }
}

// A cell must never send the terminal a control character, and every glyph
// must take exactly one column, or a row of the screen would shift.
TEST(Cp437Glyph, EveryByteIsOnePrintableColumn) {
  // wcwidth answers by the thread's LC_CTYPE, and in the plain C locale the box characters would
  // not count as printable.
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  // This leaves the test before uselocale has changed anything, so there is nothing to restore.
  ASSERT_NE(utf8, static_cast<locale_t>(nullptr));
  locale_t before = uselocale(utf8);
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t glyph = Cp437Glyph(static_cast<std::uint8_t>(byte));
    EXPECT_GE(glyph, U' ') << "byte " << byte;
    // DEL and the C1 controls lie above the blank, so the check before this one lets them through.
    EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0) << "byte " << byte;
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(glyph)), 1) << "byte " << byte;
  }
  // The old locale goes back first, because a locale must not be freed while a thread still uses
  // it.
  uselocale(before);
  freelocale(utf8);
}

TEST(Cp437FromUnicode, GivesBackTheByteOfEveryGlyph) {
  // Byte 0 is left out: it is drawn as a blank, and a blank maps to 32.
  for (int byte = 1; byte < 256; ++byte) {
    // Cp437Glyph shows 255 as a plain blank, which would come back as 32, so the no-break space is
    // asked for directly.
    const char32_t glyph = byte == 255 ? U'\u00A0' : Cp437Glyph(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(Cp437FromUnicode(glyph), byte) << "byte " << byte;
  }
}

TEST(Cp437FromUnicode, TypedCharacters) {
  EXPECT_EQ(Cp437FromUnicode(U'ä'), 132);
  EXPECT_EQ(Cp437FromUnicode(U'Ä'), 142);
  EXPECT_EQ(Cp437FromUnicode(U'ß'), 225);
  EXPECT_EQ(Cp437FromUnicode(U'β'), 225);  // keyboards give the Greek letter for the ROM's ß
  EXPECT_EQ(Cp437FromUnicode(U'μ'), 230);
  EXPECT_EQ(Cp437FromUnicode(U' '), 32);
  EXPECT_EQ(Cp437FromUnicode(U'z'), 'z');
  EXPECT_EQ(Cp437FromUnicode(U'€'), std::nullopt);
  EXPECT_EQ(Cp437FromUnicode(U'ł'), std::nullopt);
  // A code point is not a byte: 0x85 is à as a CP437 byte, but U+0085 is a control character.
  EXPECT_EQ(Cp437FromUnicode(U'\u0085'), std::nullopt);
  EXPECT_EQ(Cp437FromUnicode(U'😀'), std::nullopt);
  // Byte 127 belongs to the house, U+2302, not to DEL.
  EXPECT_EQ(Cp437FromUnicode(0x7F), std::nullopt);
}

TEST(Cp437Ascii, LinesBlocksAndLettersHavePrintableLookAlikes) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = Cp437Ascii(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << byte;
    if (byte >= 32 && byte < 127) {
      EXPECT_EQ(c, byte);
    }
  }
  // The crossings 197 and 206 are among them, as they share the '+'.
  const std::set<int> corners{201, 187, 200, 188, 218, 191, 192, 217, 197, 206};
  for (int byte : corners) EXPECT_EQ(Cp437Ascii(static_cast<std::uint8_t>(byte)), '+') << byte;
  for (int byte : {196, 205}) EXPECT_EQ(Cp437Ascii(static_cast<std::uint8_t>(byte)), '-') << byte;
  for (int byte : {179, 186}) EXPECT_EQ(Cp437Ascii(static_cast<std::uint8_t>(byte)), '|') << byte;
  for (int byte : {176, 177, 178, 219, 220, 223, 254}) {
    EXPECT_EQ(Cp437Ascii(static_cast<std::uint8_t>(byte)), '#') << byte;
  }
  EXPECT_EQ(Cp437Ascii(132), 'a');
  EXPECT_EQ(Cp437Ascii(154), 'U');
  EXPECT_EQ(Cp437Ascii(0), ' ');
  EXPECT_EQ(Cp437Ascii(255), ' ');
}

}  // namespace
