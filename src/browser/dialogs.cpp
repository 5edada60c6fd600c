#include "browser/dialogs.h"

#include "browser/browser_screen.h"
#include "browser/tagline_list.h"
#include "config/settings.h"
#include "toolkit/box.h"
#include "toolkit/console.h"
#include "toolkit/line_editor.h"
#include "toolkit/strings.h"

namespace {

// Both buffers end up as taglines or are compared with them, so typing stops
// where a tagline's slot ends.
constexpr int kMaxInputLength = 70;

constexpr std::uint8_t kEndedByCr = 13;
constexpr std::uint8_t kEndedByF10 = 0;

}  // namespace

std::uint8_t InputBox(Run& run, BrowserState& state, InputText& buffer, bool f10_allowed, std::string_view top_text) {
  Console& console = run.Console;
  SetColor(run, kColorInput);
  const int row = state.ListTop + state.Current - state.TopIndex;
  const ShortString<80> top(top_text);
  DrawBox(console, state.ListLeft - 1, row - 1, state.WinWidth + 2, 3, 1, top.View(), "");
  MoveCursor(console, state.ListLeft, row);
  WriteBlanks(console, state.WinWidth);
  MoveCursor(console, state.ListLeft, row);
  const std::uint8_t end_key = EditLine(console, buffer, state.WinWidth, kMaxInputLength, f10_allowed);
  // The box covered the frame's border where the marked row is next to it.
  DrawFrame(run, state);
  return end_key;
}

void SearchDialog(Run& run, BrowserState& state) {
  if (InputBox(run, state, state.SearchInput, false, "CR-accept  ESC-abord") != kEndedByCr) return;
  // From 0, the first step looks at tagline 1, so a hit there is found too.
  state.Current = 0;
  state.SearchText = UpperGerman(state.SearchInput.View());
  SearchStep(state, +1);
}

void SearchStep(BrowserState& state, int step) {
  const std::string_view wanted = state.SearchText.View();
  for (;;) {
    state.Current += step;
    // Off either end: the browser's clamp turns this into the first or last tagline.
    if (state.Current < 1 || state.Current > state.Count) return;
    // find() would report the empty text at position 0 of every tagline.
    if (!wanted.empty() &&
        UpperGerman((*state.List)[state.Current - 1].View()).View().find(wanted) != std::string_view::npos)
      return;
  }
}

void NewTaglineDialog(Run& run, BrowserState& state, std::string_view tagfile_path) {
  const std::uint8_t end_key = InputBox(run, state, state.NewLine, true, "CR-accept  F10-accept/store  ESC-abord");
  state.TakeTyped = end_key == kEndedByCr;
  // A full list has no slot for the new line; the key is ignored without a word.
  if (end_key != kEndedByF10 || state.Count >= kMaxTaglines) return;
  state.Count += 1;
  state.Current = state.Count;
  (*state.List)[state.Current - 1] = state.NewLine;  // the slot keeps the first 70 characters
  StoreTagfile(state, tagfile_path, run.Console.Backend);
  state.Accepted = true;
}
