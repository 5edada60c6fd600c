// How the terminal shows a PC attribute (background colour in the high
// nibble, foreground in the low one), by what the terminal can do: 16
// colours as they are; 8 colours with bold for the bright foregrounds; none
// (or NO_COLOR) as shades of grey, reversed where the background is the
// lighter shade.
#pragma once

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include <array>
#include <cstdint>
#include <optional>

struct TerminalStyle {
  attr_t Attrs = A_NORMAL;
  short Pair = 0;  // colour pair; 0 is the terminal's own colours
  friend bool operator==(const TerminalStyle&, const TerminalStyle&) = default;
};

// Works on the current ncurses screen, whose colour pairs it defines as the
// attributes come.
class ColourStyles {
 public:
  // `colours`: 16 or more, 8, or 0 for none.
  explicit ColourStyles(int colours) : colours_(colours) {}
  TerminalStyle For(std::uint8_t attribute);
  // The look of `attribute` standing out beside cells in `beside`. With fewer
  // than 16 colours two attributes may look alike; the span then takes the
  // look of `beside` with reverse video the other way round, and with bold
  // the other way round too where reversing alone changes nothing (a
  // foreground shown in the background's colour).
  TerminalStyle StandOutFor(std::uint8_t attribute, std::uint8_t beside);

 private:
  short PairFor(int fg, int bg);

  int colours_;
  std::array<std::optional<TerminalStyle>, 256> styles_{};
  std::array<short, 256> pair_of_{};  // colour pair of a foreground/background combination, 0 = none yet
  short next_pair_ = 1;               // pair 0 is the terminal's own colours, never a PC colour
};
