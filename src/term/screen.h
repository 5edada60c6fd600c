// The PC text screen as a model in memory, and the backend that shows it.
//
// kelmo draws only on this model: 80 columns by `Rows` rows of cells, each the
// character it shows (a Unicode code point: a CP437 byte is held as its
// glyph) and an attribute byte (background in the high nibble, foreground in
// the low one), 1-based positions. A character two cells wide sits in its
// left cell; the right one holds kWideRight. A backend shows the model and
// gives key pairs: the terminal for real runs, a scripted queue for tests.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/key_pair.h"
#include "os/read_watch.h"

struct Cell {
  // The right half of the two-cell character to its left.
  static constexpr char32_t kWideRight = 0;

  char32_t Char = U' ';
  std::uint8_t Attr = 7;
};

// A span of one row whose cells in `Attr` stand out from cells in `Beside`:
// on a terminal with few colours their look is kept apart even where the two
// attributes would show alike. Row 0: no span.
struct StandOutSpan {
  int Row = 0;
  int FirstCol = 1;
  int LastCol = 0;
  std::uint8_t Beside = 7;  // the attribute of the cells around it
  std::uint8_t Attr = 7;    // the attribute that stands out
};

struct Screen {
  static constexpr int kColumns = 80;
  int Rows = 25;
  std::vector<Cell> Cells = std::vector<Cell>(kColumns * 25);
  int CursorCol = 1;  // 1-based
  int CursorRow = 1;
  // Nothing under a terminal's cursor can be read, so the run starts in
  // light grey on black, the colour of a first-level failure screen.
  std::uint8_t CurrentAttr = 7;
  // The cursor shape word: low byte end scan line, bits 8-12 start scan line,
  // bit 13 hidden. Bit 15, which the insert and overwrite shapes clear, marks
  // the terminal's own cursor: the run starts with it, visible, so that the
  // cursor keeps the user's shape until kelmo sets one (scan lines of a
  // colour adapter's underline).
  std::uint16_t CursorShape = 0x8607;
  // What the terminal shows around the 80 columns when it is wider or taller:
  // blanks in the attribute of the last clear, so the background colour
  // fills the whole terminal.
  std::uint8_t SurroundAttr = 7;
  StandOutSpan StandOut;

  Cell& At(int col, int row) { return Cells[(row - 1) * kColumns + (col - 1)]; }
  const Cell& At(int col, int row) const { return Cells[(row - 1) * kColumns + (col - 1)]; }
  void Resize(int rows) {
    Rows = rows;
    Cells.assign(static_cast<std::size_t>(kColumns) * rows, Cell{' ', CurrentAttr});
  }
};

// Also the watch of long reads: a backend without a terminal has nothing to
// stop them for.
class ConsoleBackend : public ReadWatch {
 public:
  virtual ~ConsoleBackend() = default;
  // Called once, at the first operation that needs the full screen; returns
  // the number of rows the model gets (at least 25).
  virtual int StartFullScreen() = 0;
  // The terminal's rows now (any number, also fewer than the model's); 25
  // without a terminal.
  virtual int TerminalRows() const = 0;
  // Line output before the full screen has started (the usage banner): the
  // CP437 text of one line, without its line end.
  virtual void WritePlainLine(std::string_view text) = 0;
  // Shows the model, then blocks until a key arrives. Answers ESC when no more
  // keys can come (end of input, hang-up, no terminal), and kResizeKey when
  // the terminal has changed size: the caller lays the model out again and
  // waits anew.
  virtual KeyPair WaitForKey(const Screen& screen) = 0;
  virtual bool IsMonochrome() const = 0;
  // Whether a character two cells wide is shown in two cells (a UTF-8
  // terminal); where it is not, every character takes one cell.
  virtual bool ShowsWideCharacters() const = 0;
  // Gives the terminal back as it was; safe to call more than once.
  virtual void Restore() = 0;
  bool WhileReading() override { return true; }
};
