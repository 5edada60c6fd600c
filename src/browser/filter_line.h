// The filter line, key `/` of the list: typed words narrow the list to the
// taglines that hold them all, and the keys of the filter's own table act on
// what is shown. The filter line stands in the window's bottom border row.
//
// Adding a key to the filter: add its row to kFilterKeyTable in
// filter_line.cpp and describe it in "Keys in the filter" of README.md and
// in the "In the filter" part of doc/kelmo.1's KEYS; a test compares both
// documents with this table.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "base/key_pair.h"
#include "browser/browser_state.h"
#include "browser/run.h"
#include "browser/tagline_filter.h"
#include "toolkit/line_editor.h"

// One open filter. Positions count within Shown, from 1, as Current counts
// within the list.
struct TaglineFilter {
  InputText Text;                        // as typed, in the level's TypingCharset
  std::vector<int> Shown;                // numbers (1-based) of the taglines that hold every word, in list order
  int Marked = 1;                        // the position of the marked tagline
  int Top = 1;                           // the position shown on the first row
  int MarkedBefore = 1;                  // the level's Current when the filter opened
  std::optional<FoldedTaglines> Folded;  // the list folded, from the first character typed on
  bool Closed = false;
};

using FilterAction = void (*)(Run& run, BrowserState& state, TaglineFilter& filter);

struct FilterBinding {
  KeyPair Key;  // (character, 0) for an ordinary key, (0, scan code) for an extended one
  FilterAction Action;
};

// Every key the filter acts on besides the printable characters, which are
// typed into it, one row each.
std::span<const FilterBinding> FilterKeys();

// Key `/`: runs the filter until it closes (the marker then on the tagline
// that was marked in it), a tagline is taken (Accepted) or typed
// (TakeTyped), or the level ends (Aborted).
void FilterList(Run& run, BrowserState& state);
