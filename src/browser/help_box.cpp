#include "browser/help_box.h"

#include <algorithm>

#include "browser/browser_screen.h"
#include "config/settings.h"
#include "toolkit/box.h"
#include "toolkit/console.h"

namespace {

// The keys of the list first, each line's keys before a gap of two blanks;
// then, after an empty line, the input line, the filter and the question.
constexpr std::string_view kHelpLines[] = {
    "Up Down PgUp PgDn Home End  move the marker",
    "Enter       take the marked tagline, or open the tagfile it names",
    "Esc Ctrl-C  leave without a tagline",
    "r           take a random tagline of the list",
    "R           take a random tagline of a random shuffle file",
    "s           search for a text",
    "Right Left  the next and the previous match of the search",
    "/           filter the list as you type",
    "a           adopt a tagline quoted in the message",
    "F10         type a new tagline: Enter uses it once, F10 stores it",
    "F4          edit the marked tagline: Enter uses it once, F10 stores it",
    "Del         delete the marked tagline, after y",
    "F1 ?        this help, until a key",
    "",
    "Typing: Left Right Home End Backspace Del Ins Enter Esc, and F10",
    "In the filter: Backspace, the moves, Enter, Ctrl-R random, F10,",
    "  F4 Del F1 on the marked tagline; Esc Ctrl-C the whole list again",
    "Delete this tagline? (y/n): y or Y deletes, any other key keeps it",
};

}  // namespace

std::span<const std::string_view> KeyHelpLines() { return kHelpLines; }

void ShowKeyHelp(Run& run, BrowserState& state) {
  Console& console = run.Console;
  // After a resize the box stands over the window laid out again.
  ReadKeyOver(console, [&] {
    // On a short terminal the box shows what fits of it.
    const int top = state.WinTop - 1;
    const int height = std::min(static_cast<int>(std::size(kHelpLines)) + 2, TerminalRows(console) - top + 1);
    if (height < 3) return;
    SetColor(run, run.Settings.ColorFrame);
    DrawBox(console, state.WinLeft - 1, top, state.WinWidth + 2, height, 2, "Keys", "any key");
    SetColor(run, run.Settings.ColorText);
    for (int i = 0; i < height - 2; ++i) {
      MoveCursor(console, state.WinLeft, top + 1 + i);
      const std::string_view line = kHelpLines[i];
      WriteText(console, " ");
      WriteText(console, line);
      WriteBlanks(console, state.WinWidth - 1 - static_cast<int>(line.size()));
    }
  });
}
