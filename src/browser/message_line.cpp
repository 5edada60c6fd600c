#include "browser/message_line.h"

#include <algorithm>

#include "browser/browser_screen.h"
#include "config/settings.h"
#include "toolkit/console.h"

namespace {

// `text` fits the row: the texts that callers may give are checked when
// compiling.
KeyPair ShowLine(Run& run, const BrowserState& state, std::string_view text) {
  Console& console = run.Console;
  // An empty list's frame is one row taller meanwhile; what it covers, the
  // row below the frame, comes back with the rest.
  const bool empty = state.Count == 0;
  // After a resize the line stands over the marked row again, until the key.
  const KeyPair key = ReadKeyOver(console, [&] {
    if (empty) DrawFrameOfRows(run, state, 1);
    SetColor(run, run.Settings.ColorError);
    MoveCursor(console, state.WinLeft, empty ? state.WinTop : state.WinTop + state.Current - state.TopIndex);
    // Centred by cells: a text of kelmo's own is UTF-8, its characters
    // shown as they are, none acted on.
    const int free_cells = std::max(state.WinWidth - TextCells(console, text, Charset::Utf8), 0);
    WriteBlanks(console, free_cells / 2);
    const int cells = WriteCharacters(console, text, Charset::Utf8, state.WinWidth);
    WriteBlanks(console, state.WinWidth - free_cells / 2 - cells);
  });
  DrawRows(run, state);
  return key;
}

}  // namespace

void ShowMessageLine(Run& run, const BrowserState& state, MessageText text) { ShowLine(run, state, text.View()); }

KeyPair AskOnMessageLine(Run& run, const BrowserState& state, MessageText question) {
  return ShowLine(run, state, question.View());
}

void ShowError(Run& run, const BrowserState& state, ErrorText message) {
  ShortString<kListWidth> text(">>> ");
  text.Append(message.View());
  text.Append(" <<<");
  ShowLine(run, state, text.View());
}
