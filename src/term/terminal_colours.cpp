#include "term/terminal_colours.h"

namespace {

// PC colour numbers run blue-green-red in bits 0-2, ANSI ones red-green-blue.
short AnsiColour(int pc_colour) {
  return static_cast<short>(((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2) | (pc_colour & 8));
}

// Without colours every PC colour is a shade of grey: its brightness in the
// VGA palette (Rec. 709 weights) in four steps, black to white.
constexpr int Luma(int r, int g, int b) { return (2126 * r + 7152 * g + 722 * b) / 10000; }
constexpr int ShadeOf(int luma) { return luma < 40 ? 0 : luma < 110 ? 1 : luma < 180 ? 2 : 3; }
constexpr std::array<int, 16> kShade{
    ShadeOf(Luma(0, 0, 0)),     ShadeOf(Luma(0, 0, 170)),    ShadeOf(Luma(0, 170, 0)),    ShadeOf(Luma(0, 170, 170)),
    ShadeOf(Luma(170, 0, 0)),   ShadeOf(Luma(170, 0, 170)),  ShadeOf(Luma(170, 85, 0)),   ShadeOf(Luma(170, 170, 170)),
    ShadeOf(Luma(85, 85, 85)),  ShadeOf(Luma(85, 85, 255)),  ShadeOf(Luma(85, 255, 85)),  ShadeOf(Luma(85, 255, 255)),
    ShadeOf(Luma(255, 85, 85)), ShadeOf(Luma(255, 85, 255)), ShadeOf(Luma(255, 255, 85)), ShadeOf(Luma(255, 255, 255))};

}  // namespace

short ColourStyles::PairFor(int fg, int bg) {
  short& pair = pair_of_[bg * 16 + fg];
  if (pair == 0 && next_pair_ < COLOR_PAIRS) {
    init_pair(next_pair_, AnsiColour(fg), AnsiColour(bg));
    pair = next_pair_++;
  }
  return pair;  // out of pairs: the terminal's own colours
}

TerminalStyle ColourStyles::For(std::uint8_t attribute) {
  if (styles_[attribute]) return *styles_[attribute];
  const int fg = attribute & 15;
  const int bg = attribute >> 4;
  TerminalStyle style;
  if (colours_ >= 16) {
    style.Pair = PairFor(fg, bg);
  } else if (colours_ >= 8) {
    style.Pair = PairFor(fg & 7, bg & 7);
    if (fg & 8) style.Attrs |= A_BOLD;
  } else if (kShade[bg] > kShade[fg]) {
    // Reversed where the background is the lighter shade; a dark one is
    // underlined too, so that two reversed colours stay apart: the list
    // rows on cyan and the marked row on brown.
    style.Attrs |= A_REVERSE;
    if (kShade[bg] == 1) style.Attrs |= A_UNDERLINE;
  } else if (fg & 8) {
    style.Attrs |= A_BOLD;
  }
  styles_[attribute] = style;
  return style;
}

TerminalStyle ColourStyles::StandOutFor(std::uint8_t attribute, std::uint8_t beside) {
  const TerminalStyle own = For(attribute);
  const TerminalStyle around = For(beside);
  if (colours_ >= 16 || own != around) return own;
  TerminalStyle apart = around;
  apart.Attrs ^= A_REVERSE;
  const int fg = beside & 15;
  const int bg = beside >> 4;
  if (colours_ >= 8 && (fg & 7) == (bg & 7)) apart.Attrs ^= A_BOLD;
  return apart;
}
