// Rows of the emulated screen as ASCII pictures, so a test shows the window
// it expects one row per line: double lines # = H, single lines + - |,
// the shadow's half and full blocks ^ @, anything else outside ASCII '?'.
#pragma once

#include <string>

#include "pty_session.h"

inline char Look(const ScreenCell& cell) {
  switch (cell.CodePoint) {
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
      return cell.CodePoint >= 32 && cell.CodePoint < 127 ? static_cast<char>(cell.CodePoint) : '?';
  }
}

inline std::string Picture(const PtySession& s, int row, int from = 1, int to = 80) {
  std::string picture;
  for (int col = from; col <= to; ++col) picture += Look(s.Cell(col, row));
  return picture;
}
