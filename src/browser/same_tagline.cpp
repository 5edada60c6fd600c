/*
 * Compares a text with the level's list, blanks around both sides ignored, and accepts the tagline
 * that matches in place of the text, so that nothing is stored twice.
 */
#include "browser/same_tagline.h"

#include <cstddef>

#include "browser/browser_screen.h"
#include "browser/message_line.h"
#include "browser/window_layout.h"
#include "text/strings.h"

int FindSameTagline(const BrowserState& state, std::string_view text) {
  const std::string_view wanted = WithoutBlanksAround(text);
  for (int i = 1; i <= state.Count; ++i) {
    const std::string_view tagline = (*state.List)[i - 1];
    if (WithoutBlanksAround(tagline) != wanted) continue;
    // The line may go on beyond what the list holds of it.
    if (static_cast<std::size_t>(i) <= state.Places.Lines.size()) {
      // A list entry of 70 bytes whose line spans 100 in the file is passed over: the 30 unseen
      // bytes could differ.
      const LinePlace& line = state.Places.Lines[static_cast<std::size_t>(i - 1)];
      if (line.End - line.Begin != static_cast<std::int64_t>(tagline.size())) continue;
    }
    return i;
  }
  return 0;
}

void TakeSameTagline(Run& run, BrowserState& state, int number) {
  state.Current = number;
  KeepMarkerInView(state);
  DrawRows(run, state);
  ShowMessageLine(run, state, "Already in the tagfile");
  state.Outcome = Outcome::Accepted;
}
