// The emulated terminal's cells for the pictures of support/screen_picture.h.
#pragma once

#include <string>
#include <vector>

#include "pty_session.h"
#include "support/screen_picture.h"

inline char32_t GlyphAt(const PtySession& s, int col, int row) { return s.Cell(col, row).CodePoint; }

inline int AttributeAt(const PtySession& s, int col, int row) {
  const ScreenCell cell = s.Cell(col, row);
  if (cell.Fg < 0 || cell.Bg < 0) return -1;
  return cell.Bg * 16 + cell.Fg;
}

// Every row of the terminal, its glyphs and its colours, to compare a whole
// screen with another or with the one a test expects.
struct Picture {
  std::vector<std::string> Glyphs;
  std::vector<std::string> Colours;
  bool operator==(const Picture&) const = default;
};

inline Picture Shown(const PtySession& s) {
  Picture picture;
  for (int row = 1; row <= s.Rows(); ++row) {
    picture.Glyphs.push_back(RowPicture(s, row, 1, s.Cols()));
    picture.Colours.push_back(ColourRow(s, row, 1, s.Cols()));
  }
  return picture;
}
