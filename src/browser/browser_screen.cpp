#include "browser/browser_screen.h"

#include <algorithm>
#include <functional>

#include "config/settings.h"
#include "text/charset_text.h"
#include "text/strings.h"
#include "toolkit/box.h"

namespace {

constexpr std::string_view kKeyHelp = "CR-accept  F10-new  r/R-random  s-search  ESC-abord";
constexpr char kHalfBlock = '\xDF';  // 223, the shadow below the window
constexpr char kFullBlock = '\xDB';  // 219, the shadow right of it

}  // namespace

void SetColor(Run& run, std::uint8_t attr) { run.Console.Screen.CurrentAttr = attr; }

namespace {

constexpr int kFailureColumn = 25;
constexpr int kFailureRow = 12;
constexpr int kRowCells = 80;

void StartFailureScreen(Run& run, std::string_view message) {
  Console& console = run.Console;
  ClearScreen(console);
  MoveCursor(console, kFailureColumn, kFailureRow);
  WriteLine(console, message);
}

// The name on its row: from the failure column when it fits, else from
// further left; of a name longer than the row, its end, where the file's
// own name is, after "...".
void WriteFailureName(Run& run, std::string_view name, int row) {
  Console& console = run.Console;
  const Charset set = DecideTextCharset(name, CharsetRuleOf(run));
  int cells = TextCells(console, name, set);
  std::string_view shown = name;
  if (cells > kRowCells) {
    constexpr std::string_view kCut = "...";
    while (!shown.empty() && cells > kRowCells - static_cast<int>(kCut.size())) {
      cells -= CharacterCellsAt(console, shown, 0, set);
      shown.remove_prefix(CharacterAt(shown, 0, set).Length);
    }
    MoveCursor(console, 1, row);
    WriteText(console, kCut);
  } else {
    MoveCursor(console, std::min(kFailureColumn, kRowCells + 1 - cells), row);
  }
  WriteCharactersInRow(console, shown, set, kRowCells);
}

}  // namespace

void ShowFailureScreen(Run& run, std::string_view message) {
  StartFailureScreen(run, message);
  WaitKey(run.Console);
}

void ShowFailureScreen(Run& run, std::string_view message, std::string_view name, std::string_view advice) {
  StartFailureScreen(run, message);
  WriteFailureName(run, name, kFailureRow + 1);
  MoveCursor(run.Console, kFailureColumn, kFailureRow + 2);
  WriteLine(run.Console, advice);
  WaitKey(run.Console);
}

void DrawShadow(Run& run, const BrowserState& state) {
  Console& console = run.Console;
  run.ShadowHeight = state.WinHeight;
  SetColor(run, run.Settings.ColorShadow);
  MoveCursor(console, state.WinLeft, state.WinTop + state.WinHeight + 1);
  WriteText(console, RepeatText(std::string_view(&kHalfBlock, 1), state.WinWidth + 2).View());
  for (int row = state.WinTop; row <= state.WinTop + state.WinHeight; ++row) {
    MoveCursor(console, state.WinLeft + state.WinWidth + 1, row);
    WriteText(console, std::string_view(&kFullBlock, 1));
  }
}

void MoveShadow(Run& run, const BrowserState& state, int old_height) {
  Console& console = run.Console;
  SetColor(run, run.Settings.ColorBackground);
  // The old shadow was drawn on this screen, so its rows are on it.
  const int bottom = std::min(state.WinTop + old_height + 1, console.Screen.Rows);
  for (int row = state.WinTop; row <= bottom; ++row) {
    const bool below = row == state.WinTop + old_height + 1;
    MoveCursor(console, below ? state.WinLeft : state.WinLeft + state.WinWidth + 1, row);
    WriteBlanks(console, below ? state.WinWidth + 2 : 1);
  }
  DrawShadow(run, state);
}

void DrawFrame(Run& run, const BrowserState& state) { DrawFrameOfRows(run, state, state.VisibleRows); }

void DrawFrameOfRows(Run& run, const BrowserState& state, int rows) {
  SetColor(run, run.Settings.ColorFrame);
  // A file name is decided on its own bytes: names on Linux are mostly UTF-8.
  DrawBox(run.Console, state.WinLeft - 1, state.WinTop - 1, state.WinWidth + 2, rows + 2, 2, kKeyHelp,
          state.TagfileName, DecideTextCharset(state.TagfileName, CharsetRuleOf(run)));
}

namespace {

// The marked row, on screen row `row`: kept apart from the other rows on a
// terminal with too few colours to tell it from them by its colours alone.
StandOutSpan MarkedRow(const Run& run, const BrowserState& state, int row) {
  return StandOutSpan{.Row = row,
                      .FirstCol = state.WinLeft,
                      .LastCol = state.WinLeft + state.WinWidth - 1,
                      .Beside = run.Settings.ColorText,
                      .Attr = run.Settings.ColorMarker};
}

}  // namespace

void DrawTaglineRows(Run& run, const BrowserState& state, int first, int last, int marked,
                     const std::function<int(int row)>& number_at) {
  Console& console = run.Console;
  SetColor(run, run.Settings.ColorText);
  // No row stands out when the marked tagline is not among the rows drawn.
  console.Screen.StandOut = StandOutSpan{};
  for (int row = first; row <= last; ++row) {
    const int number = number_at(row);
    MoveCursor(console, state.WinLeft, state.WinTop + row);
    if (number == 0) {
      WriteBlanks(console, state.WinWidth);
      continue;
    }
    const bool is_marked = number == marked;
    if (is_marked) {
      console.Screen.StandOut = MarkedRow(run, state, state.WinTop + row);
      SetColor(run, run.Settings.ColorMarker);
    }
    // Character for character, in as many whole characters as fit: nothing in
    // a tagline is acted on, so every row covers exactly WinWidth cells.
    const int cells =
        WriteCharacters(console, (*state.List)[number - 1], state.ListCharset, std::max(state.WinWidth, 0));
    WriteBlanks(console, state.WinWidth - cells);
    if (is_marked) SetColor(run, run.Settings.ColorText);
  }
}

KeyPair ReadKeyOver(Console& console, const std::function<void()>& draw) {
  SavedScreen under = SaveScreen(console);
  draw();
  KeyPair key{};
  {
    RelayoutScope relayout(console, [&, outer = console.Relayout] {
      if (outer) outer();
      under = SaveScreen(console);
      draw();
    });
    key = ReadKeyPair(console);
  }
  RestoreScreen(console, under);
  return key;
}

void DrawRows(Run& run, const BrowserState& state) {
  // A slot outside 1..Count is never read, whatever TopIndex says: its row is
  // not drawn.
  const int first = std::max(state.TopIndex, 1);
  const int last = MinNumber(state.Count, state.TopIndex + state.VisibleRows - 1);
  DrawTaglineRows(run, state, first - state.TopIndex, last - state.TopIndex, state.Current,
                  [&state](int row) { return state.TopIndex + row; });
}
