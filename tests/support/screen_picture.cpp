/*
 * Turns a cell's character and its attribute into one ASCII character each, so that the header's
 * row templates can build strings to compare.
 */
#include "support/screen_picture.h"

#include "text/cp437.h"

char GlyphPicture(char32_t code_point) {
  switch (code_point) {
    case U'╔':
    case U'╗':
    case U'╚':
    case U'╝':
      return '#';
    case U'═':
      return '=';
    case U'║':
      return 'H';
    case U'┌':
    case U'┐':
    case U'└':
    case U'┘':
      return '+';
    case U'─':
      return '-';
    case U'│':
      return '|';
    case U'▀':
      return '^';
    case U'█':
      return '@';
    default:
      return code_point >= 32 && code_point < 127 ? static_cast<char>(code_point) : '?';
  }
}

char ColourPicture(int attribute) {
  // Only exact attributes match: 78 is 4 × 16 + 14, yellow on red, and gives E, while 79, the same
  // red under another foreground, gives '?'.
  switch (attribute) {
    case 112:
      return 'B';
    case 8:
      return 'S';
    case 52:
      return 'F';
    case 48:
      return 'T';
    case 96:
      return 'M';
    case 78:
      return 'E';
    case 30:
      return 'I';
    default:
      return '?';
  }
}

char32_t GlyphAt(const Screen& screen, int col, int row) { return screen.At(col, row).Char; }

int AttributeAt(const Screen& screen, int col, int row) { return screen.At(col, row).Attr; }

std::string FullRow(std::string line) {
  // resize also cuts: a line longer than kColumns loses its end.
  line.resize(Screen::kColumns, ' ');
  return line;
}
