// The emulated terminal's cells for the pictures of support/screen_picture.h.
#pragma once

#include "pty_session.h"
#include "support/screen_picture.h"

inline char32_t GlyphAt(const PtySession& s, int col, int row) { return s.Cell(col, row).CodePoint; }

inline int AttributeAt(const PtySession& s, int col, int row) {
  const ScreenCell cell = s.Cell(col, row);
  if (cell.Fg < 0 || cell.Bg < 0) return -1;
  return cell.Bg * 16 + cell.Fg;
}
