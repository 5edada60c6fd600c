#include "browser/dialogs.h"

#include <algorithm>

#include "browser/browser_screen.h"
#include "browser/message_line.h"
#include "browser/same_tagline.h"
#include "browser/tagline_list.h"
#include "browser/window_layout.h"
#include "config/settings.h"
#include "files/files.h"
#include "text/blank_lines.h"
#include "text/strings.h"
#include "toolkit/box.h"
#include "toolkit/console.h"
#include "toolkit/line_editor.h"

namespace {

// Both buffers end up as taglines or are compared with them, so typing stops
// where a tagline's slot ends.
constexpr int kMaxInputLength = 70;

}  // namespace

std::uint8_t InputBox(Run& run, BrowserState& state, InputText& buffer, bool f10_allowed, std::string_view top_text) {
  Console& console = run.Console;
  const ShortString<80> top(top_text);
  // What the box covers comes back whole when it closes: on a short or an
  // empty list its lower border lies outside the frame.
  SavedScreen under = SaveScreen(console);
  const auto draw_box = [&] {
    SetColor(run, run.Settings.ColorInput);
    const int row = state.WinTop + state.Current - state.TopIndex;
    DrawBox(console, state.WinLeft - 1, row - 1, state.WinWidth + 2, 3, 1, top.View(), "");
    MoveCursor(console, state.WinLeft, row);
    WriteBlanks(console, state.WinWidth);
    MoveCursor(console, state.WinLeft, row);
  };
  draw_box();
  // After a resize the box opens again over the marked row, where the field
  // then starts.
  RelayoutScope relayout(console, [&] {
    LayOutAgain(run, state);
    under = SaveScreen(console);
    draw_box();
  });
  bool left_out = false;
  const std::uint8_t end_key =
      EditLine(console, buffer, state.TypingCharset, state.WinWidth, kMaxInputLength, f10_allowed, &left_out);
  RestoreScreen(console, under);
  DrawFrame(run, state);
  // Once for the whole line, and not for a line given up.
  if (left_out && end_key != kEndedByEsc)
    ShowMessageLine(run, state, "Some typed characters have no place in this tagfile");
  return end_key;
}

void SearchDialog(Run& run, BrowserState& state) {
  if (InputBox(run, state, state.SearchInput, false, "CR-accept  ESC-abord") != kEndedByCr) return;
  // Typed in the tagfile's typing set; compared folded, so in either set.
  state.SearchText = std::string_view(FoldCase(state.SearchInput.View(), state.TypingCharset));
  // From 0, the first step looks at tagline 1, so a hit there is found too.
  const int marked = state.Current;
  state.Current = 0;
  if (!SearchStep(state, +1)) {
    state.Current = marked;
    ShowMessageLine(run, state, "No match");
  }
}

bool SearchStep(BrowserState& state, int step) {
  const std::string_view wanted = state.SearchText.View();
  // find() would report the empty text at position 0 of every tagline.
  if (wanted.empty()) return false;
  for (int i = state.Current + step; i >= 1 && i <= state.Count; i += step) {
    if (FoldCase((*state.List)[i - 1], state.ListCharset).find(wanted) != std::string::npos) {
      state.Current = i;
      return true;
    }
  }
  return false;
}

void NewTaglineDialog(Run& run, BrowserState& state, std::string_view tagfile_path) {
  const std::uint8_t end_key = InputBox(run, state, state.NewLine, true, kStoringBoxKeys);
  state.Outcome = end_key == kEndedByCr ? Outcome::TakeTyped : Outcome::Browsing;
  if (end_key != kEndedByF10) return;
  // A text of nothing but white space, or a ruler, is no tagline: nothing to store.
  if (SaysNothing(state.NewLine.View())) return;
  // A program, an image or an index is no tagfile; the file stays as it is.
  if (FileExists(tagfile_path) && IsBinaryFile(tagfile_path, "StoreTagfile")) {
    ShowMessageLine(run, state, "Not a text file");
    return;
  }
  // A tagfile holds a tagline once; one already there is taken, full list or not.
  if (const int same = FindSameTagline(state, state.NewLine.View())) {
    TakeSameTagline(run, state, same);
    return;
  }
  // A full list has no slot for the new line; the typed text waits for the next F10.
  if (state.Count >= MaxTaglinesOf(run)) {
    ShowMessageLine(run, state, "Tagfile is full");
    return;
  }
  if (!state.List->Add(state.NewLine.View())) {  // the list keeps the first 70 characters
    ShowMessageLine(run, state, "Not enough memory");
    return;
  }
  state.Count += 1;
  state.Current = state.Count;
  StoreTagfile(state, tagfile_path, run.Console.Backend);
  RefitWindow(run, state);
  // A plain ASCII list reads alike in both sets; with the first character
  // beyond ASCII typed into it, it is in the set that character was typed in.
  if (std::any_of(state.NewLine.View().begin(), state.NewLine.View().end(),
                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    state.ListCharset = state.TypingCharset;
  state.Outcome = Outcome::Accepted;
}
