/*
 * Binds the list's keys to actions through one constant table, searched from the top for each key.
 * An action gets the run and the browser state and reports back through that state: moves change
 * Current, while Enter, Esc and Ctrl-C set Outcome. Longer work, such as the dialogs and the
 * filter, is handed to functions declared elsewhere.
 */
#include "browser/key_table.h"

#include "browser/adopt_tagline.h"
#include "browser/dialogs.h"
#include "browser/filter_line.h"
#include "browser/help_box.h"
#include "browser/message_line.h"
#include "browser/random_pick.h"
#include "browser/tagline_keys.h"

namespace {

// Left and Right look on from the marker for the confirmed search text; with
// none there is nothing to look for, and nothing changes.
void SearchOn(Run& run, BrowserState& state, int step) {
  if (state.SearchText.empty()) return;
  if (!SearchStep(state, step)) ShowMessageLine(run, state, "No match");
}

// The moves do not check bounds: Up on tagline 1 leaves Current at 0, so it must be brought back
// into range before it is used as a tagline number. With 10 visible rows, PgDn adds 9.
constexpr BrowserKey kKeyTable[] = {
    {{13, 0}, [](Run&, BrowserState& s) { s.Outcome = Outcome::Accepted; }},
    {{27, 0}, [](Run&, BrowserState& s) { s.Outcome = Outcome::Aborted; }},
    {{3, 0}, [](Run&, BrowserState& s) { s.Outcome = Outcome::Aborted; }},  // Ctrl-C, as in every full-screen program
    {{'r', 0}, RandomPick},
    {{'R', 0}, ShufflePick},
    {{'s', 0}, SearchDialog},
    {{'a', 0}, AdoptTagline},
    {{'/', 0}, FilterList},
    {{0, Scan::F10}, [](Run& r, BrowserState& s) { NewTaglineDialog(r, s, s.TagfilePath); }},
    {{0, Scan::Home}, [](Run&, BrowserState& s) { s.Current = 1; }},
    {{0, Scan::Up}, [](Run&, BrowserState& s) { s.Current -= 1; }},
    {{0, Scan::PgUp}, [](Run&, BrowserState& s) { s.Current -= s.VisibleRows - 1; }},
    {{0, Scan::Left}, [](Run& r, BrowserState& s) { SearchOn(r, s, -1); }},
    {{0, Scan::Right}, [](Run& r, BrowserState& s) { SearchOn(r, s, +1); }},
    {{0, Scan::End}, [](Run&, BrowserState& s) { s.Current = s.Count; }},
    {{0, Scan::Down}, [](Run&, BrowserState& s) { s.Current += 1; }},
    {{0, Scan::PgDn}, [](Run&, BrowserState& s) { s.Current += s.VisibleRows - 1; }},
    {{0, Scan::Del}, DeleteMarkedTagline},
    {{0, Scan::F4}, EditMarkedTagline},
    {{0, Scan::F1}, ShowKeyHelp},
    {{'?', 0}, ShowKeyHelp},
};

}  // namespace

std::span<const BrowserKey> BrowserKeys() { return kKeyTable; }

KeyAction ActionFor(KeyPair key) {
  for (const BrowserKey& binding : kKeyTable)
    if (binding.Key == key) return binding.Action;
  // An unbound key gives null, so the result must be tested before it is called.
  return nullptr;
}
