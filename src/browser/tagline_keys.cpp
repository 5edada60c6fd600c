#include "browser/tagline_keys.h"

#include <cstdint>

#include "browser/browser_screen.h"
#include "browser/dialogs.h"
#include "browser/message_line.h"
#include "browser/same_tagline.h"
#include "browser/tagline_list.h"
#include "browser/window_layout.h"
#include "config/settings.h"
#include "files/files.h"
#include "store/tagline_edit.h"
#include "text/blank_lines.h"
#include "text/strings.h"
#include "toolkit/console.h"

namespace {

// Where the marked tagline was read from; false for a list without one.
bool MarkedLine(const BrowserState& state, LinePlace& line) {
  if (state.Current < 1 || state.Current > state.Count ||
      static_cast<std::size_t>(state.Current) > state.Places.Lines.size())
    return false;
  line = state.Places.Lines[static_cast<std::size_t>(state.Current - 1)];
  return true;
}

// The change made, or the list read again with a word why, when the file is
// no longer as the list read it.
bool Changed(Run& run, BrowserState& state, const LineChange& change, std::string_view operation) {
  if (ChangeTaglineLine(state.TagfilePath, state.Places.ReadAs, change, operation, run.Console.Backend) ==
      LineChanged::Done)
    return true;
  ShowMessageLine(run, state, "The tagfile has changed");
  ReadListAgain(run, state);
  return false;
}

}  // namespace

void DeleteMarkedTagline(Run& run, BrowserState& state) {
  LinePlace line;
  if (!MarkedLine(state, line)) return;
  const KeyPair answer = AskOnMessageLine(run, state, "Delete this tagline? (y/n)");
  if (answer.KeyChar != 'y' && answer.KeyChar != 'Y') return;
  const TaglineText shown((*state.List)[state.Current - 1]);
  // A fortune file's entry goes with a separator, so the file keeps its shape.
  const auto entry = static_cast<std::size_t>(state.Current - 1);
  const LineChange change = entry < state.Places.Entries.size()
                                ? DeletingEntry(line, shown.View(), state.Places.Entries[entry])
                                : DeletingLine(line, shown.View());
  // The marker stays on the number, so it marks the tagline after the deleted one.
  if (Changed(run, state, change, "DeleteTagline")) ReadListAgain(run, state);
}

void EditMarkedTagline(Run& run, BrowserState& state) {
  LinePlace line;
  if (!MarkedLine(state, line)) return;
  const int number = state.Current;
  const TaglineText shown((*state.List)[number - 1]);
  if (line.End - line.Begin != static_cast<std::int64_t>(shown.size())) {
    ShowMessageLine(run, state, "Longer than shown: edit the file itself");
    return;
  }
  InputText edited(shown.View());
  const std::uint8_t end_key = InputBox(run, state, edited, true, kStoringBoxKeys);
  if (end_key == kEndedByCr) {
    state.NewLine = edited;
    state.Outcome = Outcome::TakeTyped;
    return;
  }
  if (end_key != kEndedByF10) return;
  // A field that says nothing stores nothing, as with F10 in the list: Del
  // is the key that removes a tagline, and a ruler (a "%" among them) would
  // no longer be one, or split a fortune file's entries.
  if (SaysNothing(edited.View())) return;
  if (edited.View() == shown.View()) {
    state.Outcome = Outcome::Accepted;
    return;
  }
  if (const int same = FindSameTagline(state, edited.View()); same != 0 && same != number) {
    TakeSameTagline(run, state, same);
    return;
  }
  if (!Changed(run, state, ReplacingLine(line, shown.View(), edited.View()), "EditTagline")) return;
  ReadListAgain(run, state);
  // The edited line is the marked tagline again, unless the file read back
  // lists it otherwise; the text is taken either way.
  state.Current = number;
  if (number <= state.Count && (*state.List)[number - 1] == edited.View()) {
    state.Outcome = Outcome::Accepted;
  } else {
    state.NewLine = edited;
    state.Outcome = Outcome::TakeTyped;
  }
}

void ReadListAgain(Run& run, BrowserState& state) {
  const int old_rows = state.VisibleRows;
  bool had_memory = true;
  if (FileExists(state.TagfilePath)) {
    had_memory = LoadTagfile(state, state.TagfilePath, ListRulesOf(run), run.Console.Backend);
  } else {
    state.List->Clear();
    state.Count = 0;
    state.Places = {};
  }
  // A shorter list has a shorter frame: the rows it no longer covers take
  // the background, before the shadow follows the frame.
  SetColor(run, run.Settings.ColorBackground);
  for (int row = state.WinTop + MinNumber(state.WinHeight, state.Count) + 1; row <= state.WinTop + old_rows; ++row) {
    MoveCursor(run.Console, state.WinLeft - 1, row);
    WriteBlanks(run.Console, state.WinWidth + 2);
  }
  RefitWindow(run, state);
  KeepMarkerInView(state);
  DrawRows(run, state);
  if (!had_memory) ShowMessageLine(run, state, "Not enough memory");
}
