// For tests: rows of the screen model as plain ASCII pictures, so that an
// assertion shows the window as the user would see it. Printable ASCII stays;
// line-drawing and block characters get look-alikes (single line + - |,
// double line # = H, half and full block ^ @); any other byte becomes '?',
// which a test that cares about it checks on the cell itself.
#pragma once

#include <cstdint>
#include <string>

#include "platform/screen.h"

inline char CellPicture(std::uint8_t byte) {
  switch (byte) {
    case 218:
    case 191:
    case 192:
    case 217:
      return '+';
    case 196:
      return '-';
    case 179:
      return '|';
    case 201:
    case 187:
    case 200:
    case 188:
      return '#';
    case 205:
      return '=';
    case 186:
      return 'H';
    case 223:
      return '^';
    case 219:
      return '@';
    default:
      return byte >= 32 && byte < 127 ? static_cast<char>(byte) : '?';
  }
}

// Columns `from`..`to` of a row (the whole row by default).
inline std::string RowPicture(const Screen& screen, int row, int from = 1, int to = Screen::kColumns) {
  std::string picture;
  for (int col = from; col <= to; ++col) picture.push_back(CellPicture(screen.At(col, row).Char));
  return picture;
}

// Pads a picture line with blanks to the full 80 columns.
inline std::string FullRow(std::string line) {
  line.resize(Screen::kColumns, ' ');
  return line;
}
