#include "browser/message_line.h"

#include "browser/browser_screen.h"
#include "config/settings.h"
#include "toolkit/console.h"
#include "toolkit/strings.h"

namespace {

// `text` fits the row: the texts that callers may give are checked when
// compiling.
void ShowLine(Run& run, const BrowserState& state, std::string_view text) {
  Console& console = run.Console;
  // An empty list's frame is one row taller meanwhile; what it covers, the
  // row below the frame, comes back with the rest.
  const bool empty = state.Count == 0;
  SavedScreen under = SaveScreen(console);
  const auto draw = [&] {
    if (empty) DrawFrameOfRows(run, state, 1);
    SetColor(run, kColorError);
    MoveCursor(console, state.ListLeft, empty ? state.ListTop : state.ListTop + state.Current - state.TopIndex);
    WriteGlyphs(console, CenterText(text, state.RowWidth).View());
  };
  draw();
  {
    // After a resize the line stands over the marked row again, until the key.
    RelayoutScope relayout(console, [&, outer = console.Relayout] {
      if (outer) outer();
      under = SaveScreen(console);
      draw();
    });
    WaitKey(console);
  }
  RestoreScreen(console, under);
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
