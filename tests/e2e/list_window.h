// The first-level list window as the end-to-end tests read it on the
// emulated terminal: its top border on row 2, the list rows in columns 6..75
// from row 3 on, and what opens over a list row (a question, an input field).
#pragma once

#include <string>

#include "pty_session.h"
#include "screen_picture.h"

// The top border (columns 5..76) with the list's key help.
inline const std::string kFrameTop = "#======== CR-accept  F10-new  r/R-random  s-search  ESC-abord =========#";

// What the list row `row` shows, without the blanks after it.
inline std::string ListRow(const PtySession& s, int row) {
  std::string text = RowPicture(s, row, 6, 75);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The screen row of the marker, 0 while there is none (a box is open).
inline int MarkedRow(const PtySession& s) {
  for (int row = 3; row <= s.Rows(); ++row)
    if (ColourRow(s, row, 6, 75) == std::string(70, 'M')) return row;
  return 0;
}

// Until the list is back with the marker on `row`.
inline bool WaitForMark(PtySession& s, int row) {
  return s.WaitUntil([&] { return MarkedRow(s) == row && RowPicture(s, 2, 5, 76) == kFrameTop; });
}

// Until `text` stands centred over the list row `row`, in ColorError.
inline bool WaitForMessage(PtySession& s, int row, const std::string& text) {
  const std::size_t left = (70 - text.size()) / 2;
  const std::string expected = std::string(left, ' ') + text + std::string(70 - left - text.size(), ' ');
  return s.WaitUntil(
      [&] { return RowPicture(s, row, 6, 75) == expected && ColourRow(s, row, 6, 75) == std::string(70, 'E'); });
}

// Until the input field over the list row `row` holds `text`, in ColorInput.
inline bool WaitForField(PtySession& s, int row, const std::string& text) {
  std::string expected = text;
  expected.resize(70, ' ');
  return s.WaitUntil(
      [&] { return RowPicture(s, row, 6, 75) == expected && ColourRow(s, row, 6, 75) == std::string(70, 'I'); });
}
