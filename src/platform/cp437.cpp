#include "platform/cp437.h"

#include <array>
#include <string_view>

namespace {

// The glyphs of the PC's character ROM, 16 bytes a line. Byte 0 has no
// picture and 255 is the no-break space; both are drawn as a blank, and the
// table keeps the no-break space so that a typed one maps back to 255.
constexpr std::u16string_view kGlyphs =
    u" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"
    u"►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    u" !\"#$%&'()*+,-./"
    u"0123456789:;<=>?"
    u"@ABCDEFGHIJKLMNO"
    u"PQRSTUVWXYZ[\\]^_"
    u"`abcdefghijklmno"
    u"pqrstuvwxyz{|}~⌂"
    u"ÇüéâäàåçêëèïîìÄÅ"
    u"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    u"áíóúñÑªº¿⌐¬½¼¡«»"
    u"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    u"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    u"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    u"αßΓπΣσµτΦΘΩδ∞φε∩"
    u"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
static_assert(kGlyphs.size() == 256);

// What a terminal without Unicode shows instead, in the same order.
constexpr std::string_view kAscii =
    " oo????*#o#????*"
    "><|!PS-|^v><L-^v"
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~?"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--?\?!<>"  // \? keeps "??!" from reading as a trigraph
    "###|++++++|+++++"
    "++++-++++++++-++"
    "+++++++++++#####"
    "asGpSsutFOOd?fen"
    "=+><||/~o..vn2# ";
static_assert(kAscii.size() == 256);

// Characters that keyboards produce for a CP437 glyph under another name: the
// Greek beta and mu, and the ohm sign, for the ROM's ß, µ and Ω.
struct Alias {
  char32_t CodePoint;
  std::uint8_t Byte;
};
constexpr std::array<Alias, 3> kAliases{{{U'\u03B2', 225}, {U'\u03BC', 230}, {U'\u2126', 234}}};

}  // namespace

char32_t Cp437Glyph(std::uint8_t byte) {
  if (byte == 255) return U' ';
  return kGlyphs[byte];
}

std::optional<std::uint8_t> Cp437FromUnicode(char32_t code_point) {
  if (code_point < 0x80) {
    // The blank of byte 0 is not a typed character: a typed blank is 32.
    if (code_point >= 0x20 && code_point != 0x7F) return static_cast<std::uint8_t>(code_point);
  }
  for (int byte = 1; byte < 256; ++byte) {
    if (kGlyphs[byte] == code_point) return static_cast<std::uint8_t>(byte);
  }
  for (const Alias& alias : kAliases) {
    if (alias.CodePoint == code_point) return alias.Byte;
  }
  return std::nullopt;
}

char Cp437Ascii(std::uint8_t byte) { return kAscii[byte]; }

void AppendUtf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}
