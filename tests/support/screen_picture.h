// Screens as plain ASCII pictures, one row per string, so that an assertion
// shows the window as the user sees it; the same legends serve the screen
// model of the unit tests and the emulated terminal of the end-to-end tests.
//
// Glyphs: printable ASCII stays; double lines are # = H, single lines + - |,
// the shadow's half and full blocks ^ @; anything else is '?', which a test
// that cares about it checks on the cell itself.
//
// Colours, as the tests set them (the defaults, and a shadow of 8 so that it
// differs from the background): B background (black on light grey), S shadow
// (dark grey on black), F frame (red on cyan), T rows (black on cyan), M the
// marked row (black on brown), E the error line (yellow on red), I an input
// box (yellow on blue); '?' any other.
#pragma once

#include <cstdint>
#include <string>

#include "term/screen.h"

char GlyphPicture(char32_t code_point);
// `attribute` is a PC text attribute, background × 16 + foreground; -1 for a
// colour that is none of the PC's.
char ColourPicture(int attribute);

// What a cell of the screen model shows; a picture of a screen works on
// anything that has these two (the end-to-end harness adds its own).
char32_t GlyphAt(const Screen& screen, int col, int row);
int AttributeAt(const Screen& screen, int col, int row);

// Columns `from`..`to` of a row (the whole row by default).
template <class Shown>
std::string RowPicture(const Shown& shown, int row, int from = 1, int to = Screen::kColumns) {
  std::string picture;
  for (int col = from; col <= to; ++col) picture += GlyphPicture(GlyphAt(shown, col, row));
  return picture;
}

template <class Shown>
std::string ColourRow(const Shown& shown, int row, int from = 1, int to = Screen::kColumns) {
  std::string picture;
  for (int col = from; col <= to; ++col) picture += ColourPicture(AttributeAt(shown, col, row));
  return picture;
}

// Pads a picture line with blanks to the full 80 columns.
std::string FullRow(std::string line);
