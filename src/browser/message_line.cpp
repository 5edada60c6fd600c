#include "browser/message_line.h"

#include <vector>

#include "browser/browser_screen.h"
#include "config/settings.h"
#include "toolkit/console.h"
#include "toolkit/strings.h"

namespace {

// `text` fits the row: the texts that callers may give are checked when
// compiling.
void ShowLine(Run& run, const BrowserState& state, std::string_view text) {
  Console& console = run.Console;
  Screen& screen = console.Screen;
  const bool empty = state.Count == 0;
  // The row below an empty list's frame, kept whole to be put back.
  const int below = state.ListTop + 1;
  const int left = state.ListLeft - 1;
  const int right = state.ListLeft + state.RowWidth;
  std::vector<Cell> covered;
  if (empty) {
    for (int col = left; col <= right; ++col) covered.push_back(screen.At(col, below));
    DrawFrameOfRows(run, state, 1);
  }

  SetColor(run, kColorError);
  MoveCursor(console, state.ListLeft, empty ? state.ListTop : state.ListTop + state.Current - state.TopIndex);
  WriteGlyphs(console, CenterText(text, state.RowWidth).View());
  WaitKey(console);

  if (empty) {
    for (int col = left; col <= right; ++col) screen.At(col, below) = covered[static_cast<std::size_t>(col - left)];
    DrawFrame(run, state);
  }
  DrawRows(run, state);
}

}  // namespace

void ShowMessageLine(Run& run, const BrowserState& state, MessageText text) { ShowLine(run, state, text.View()); }

void ShowError(Run& run, const BrowserState& state, ErrorText message) {
  ShortString<kListWidth> text(">>> ");
  text.Append(message.View());
  text.Append(" <<<");
  ShowLine(run, state, text.View());
}
