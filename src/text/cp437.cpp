#include "text/cp437.h"

#include <algorithm>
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

// Bytes 1..255 and the aliases by code point; no two share one.
constexpr auto kFromUnicode = [] {
  std::array<Alias, 255 + kAliases.size()> table{};
  for (int byte = 1; byte < 256; ++byte) {
    table[static_cast<std::size_t>(byte - 1)] = {kGlyphs[static_cast<std::size_t>(byte)],
                                                 static_cast<std::uint8_t>(byte)};
  }
  for (std::size_t i = 0; i < kAliases.size(); ++i) table[255 + i] = kAliases[i];
  std::sort(table.begin(), table.end(), [](const Alias& a, const Alias& b) { return a.CodePoint < b.CodePoint; });
  return table;
}();

}  // namespace

char32_t Cp437Glyph(std::uint8_t byte) {
  if (byte == 255) return U' ';
  return kGlyphs[byte];
}

char32_t Cp437ToUnicode(std::uint8_t byte) {
  if (byte == '\t') return U'\t';
  return kGlyphs[byte];
}

std::optional<std::uint8_t> Cp437FromUnicode(char32_t code_point) {
  if (code_point < 0x80) {
    // The blank of byte 0 is not a typed character: a typed blank is 32.
    if (code_point >= 0x20 && code_point != 0x7F) return static_cast<std::uint8_t>(code_point);
  }
  // Every frame of a non-UTF-8 terminal asks this for each cell: a sorted
  // table, not a walk through 256 glyphs.
  const auto found = std::lower_bound(kFromUnicode.begin(), kFromUnicode.end(), code_point,
                                      [](const Alias& entry, char32_t wanted) { return entry.CodePoint < wanted; });
  if (found != kFromUnicode.end() && found->CodePoint == code_point) return found->Byte;
  return std::nullopt;
}

char AsciiLookAlike(char32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<char>(code_point);
  if (const std::optional<std::uint8_t> byte = Cp437FromUnicode(code_point)) return Cp437Ascii(*byte);
  return '?';
}

char Cp437Ascii(std::uint8_t byte) { return kAscii[byte]; }
