#include "browser/filter_line.h"

#include <algorithm>
#include <string>

#include "browser/browser_screen.h"
#include "browser/dialogs.h"
#include "browser/help_box.h"
#include "browser/key_table.h"
#include "browser/random_pick.h"
#include "browser/tagline_keys.h"
#include "browser/window_layout.h"
#include "config/settings.h"
#include "os/random.h"
#include "text/charset_text.h"
#include "text/strings.h"
#include "toolkit/console.h"
#include "toolkit/cursor_shape.h"

namespace {

constexpr char kDoubleLine = '\xCD';  // 205, the bottom border's line
constexpr std::string_view kNoMatch = "  No match";
// The bottom border between its corners: one line character, " /", the text,
// kNoMatch, a blank and at least one more line character.
constexpr int kBorderAroundText = 3 + static_cast<int>(kNoMatch.size()) + 2;

int ShownCount(const TaglineFilter& filter) { return static_cast<int>(filter.Shown.size()); }

// The number of the marked tagline of what is shown; 0 when nothing is.
int MarkedNumber(const TaglineFilter& filter) {
  return filter.Marked >= 1 && filter.Marked <= ShownCount(filter)
             ? filter.Shown[static_cast<std::size_t>(filter.Marked - 1)]
             : 0;
}

// The level's marker on the filter's marked tagline, and its top so that a
// dialog of the list stands over the filter's marked row (the first row and
// tagline when nothing is shown).
void MarkAsShown(BrowserState& state, const TaglineFilter& filter) {
  const int number = MarkedNumber(filter);
  state.Current = number != 0 ? number : 1;
  state.TopIndex = number != 0 ? number - (filter.Marked - filter.Top) : 1;
}

// As KeepMarkerInView does for the whole list; but fewer may be shown than
// the window has rows, and then the first of them stays on the first row.
void KeepFilterMarkerInView(TaglineFilter& filter, int visible_rows) {
  const int count = ShownCount(filter);
  if (filter.Marked < filter.Top) filter.Top = filter.Marked;
  if (filter.Marked > filter.Top + visible_rows - 1) filter.Top = filter.Marked - visible_rows + 1;
  filter.Top = std::clamp(filter.Top, 1, std::max(count - visible_rows + 1, 1));
  filter.Marked = std::clamp(filter.Marked, 1, std::max(count, 1));
}

void DrawFilterRows(Run& run, const BrowserState& state, const TaglineFilter& filter) {
  const int count = ShownCount(filter);
  // The window keeps the size of the whole list: rows below what is shown
  // are blank.
  DrawTaglineRows(run, state, 0, state.VisibleRows - 1, MarkedNumber(filter), [&filter, count](int row) {
    const int position = filter.Top + row;
    return position >= 1 && position <= count ? filter.Shown[position - 1] : 0;
  });
}

// The frame with the filter line in its bottom border, the rows of what is
// shown, and the cursor after the typed text.
void DrawFilter(Run& run, const BrowserState& state, const TaglineFilter& filter) {
  Console& console = run.Console;
  DrawFrame(run, state);
  const int row = state.WinTop + state.VisibleRows;
  const std::string_view line(&kDoubleLine, 1);
  MoveCursor(console, state.WinLeft, row);
  WriteText(console, line);
  WriteText(console, " /");
  int cells = 3 + WriteCharacters(console, filter.Text.View(), state.TypingCharset, state.WinWidth - kBorderAroundText);
  const int cursor_column = state.WinLeft + cells;
  if (filter.Shown.empty()) {
    WriteText(console, kNoMatch);
    cells += static_cast<int>(kNoMatch.size());
  }
  WriteText(console, " ");
  WriteText(console, RepeatText(line, state.WinWidth - cells - 1).View());
  DrawFilterRows(run, state, filter);
  MoveCursor(console, cursor_column, row);
  CursorShow(console);
  CursorInsert(console);
}

// What is shown for the filter's text now. Typing on can only narrow what
// is shown already; a shorter text looks through the whole list again.
void ShowMatching(const BrowserState& state, TaglineFilter& filter, bool narrowed) {
  if (!filter.Folded) filter.Folded = FoldTaglines(*state.List, state.ListCharset);
  if (!narrowed) filter.Shown = AllTaglines(state.Count);
  KeepMatching(filter.Shown, *filter.Folded, FilterWords(filter.Text.View(), state.TypingCharset));
  filter.Marked = 1;
  filter.Top = 1;
}

// A printable character at the text's end, in the typing set; one the set
// cannot hold, and one the bottom border has no room for, is not typed.
void Type(const Run& run, const BrowserState& state, TaglineFilter& filter, char32_t ch) {
  if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) return;
  const std::optional<Utf8Encoded> bytes = EncodeCharacter(ch, state.TypingCharset);
  if (!bytes) return;
  std::string text(filter.Text.View());
  text.append(bytes->Bytes.data(), bytes->Length);
  if (text.size() > InputText::Capacity() ||
      TextCells(run.Console, text, state.TypingCharset) > state.WinWidth - kBorderAroundText)
    return;
  filter.Text.Assign(text);
  ShowMatching(state, filter, true);
}

void Erase(Run&, BrowserState& state, TaglineFilter& filter) {
  const std::size_t length = CharacterCount(filter.Text.View(), state.TypingCharset);
  if (length == 0) return;
  filter.Text.Truncate(CharactersPrefix(filter.Text.View(), length - 1, state.TypingCharset));
  ShowMatching(state, filter, false);
}

void Take(Run&, BrowserState& state, TaglineFilter& filter) {
  const int number = MarkedNumber(filter);
  if (number == 0) return;
  state.Current = number;
  state.Outcome = Outcome::Accepted;
}

void Close(Run&, BrowserState& state, TaglineFilter& filter) {
  const int number = MarkedNumber(filter);
  state.Current = number != 0 ? number : filter.MarkedBefore;
  filter.Closed = true;
}

void TakeRandom(Run& run, BrowserState& state, TaglineFilter& filter) {
  SeedRandom(run.Random);
  // With nothing to choose among, the filter stays as it was.
  if (RandomTaglineAmong(run, state, filter.Shown)) state.Outcome = Outcome::Accepted;
}

// The dialog of the list's F10, over the marked row of what is shown (the
// first row when nothing is).
void NewTagline(Run& run, BrowserState& state, TaglineFilter& filter) {
  const int current = state.Current;
  const int top = state.TopIndex;
  MarkAsShown(state, filter);
  NewTaglineDialog(run, state, state.TagfilePath);
  if (state.Outcome == Outcome::Accepted) return;
  state.Current = current;
  state.TopIndex = top;
}

// A key of the list on the marked one of what is shown: the level's marker
// put on that tagline, and its top so that the dialog stands over the
// filter's marked row. Unless the key took a tagline (or ended the level),
// the list may have been read again (a delete, a file changed meanwhile):
// what is shown is looked for anew, the marker on the same tagline number or
// the first shown after it, as the list's marker stays on its number.
void OnMarked(Run& run, BrowserState& state, TaglineFilter& filter, void (*act)(Run&, BrowserState&)) {
  if (filter.Shown.empty()) return;
  const int current = state.Current;
  const int top = state.TopIndex;
  MarkAsShown(state, filter);
  act(run, state);
  if (state.Outcome != Outcome::Browsing) return;
  const int number = state.Current;
  state.Current = current;
  state.TopIndex = top;
  filter.Folded.reset();
  if (filter.Text.empty()) {
    filter.Shown = AllTaglines(state.Count);
  } else {
    ShowMatching(state, filter, false);
  }
  filter.Marked =
      static_cast<int>(std::lower_bound(filter.Shown.begin(), filter.Shown.end(), number) - filter.Shown.begin()) + 1;
}

void DeleteShown(Run& run, BrowserState& state, TaglineFilter& filter) {
  OnMarked(run, state, filter, DeleteMarkedTagline);
}

void EditShown(Run& run, BrowserState& state, TaglineFilter& filter) {
  OnMarked(run, state, filter, EditMarkedTagline);
}

void KeyHelp(Run& run, BrowserState& state, TaglineFilter&) {
  // The box covers the filter line; the cursor comes back to it with the filter.
  CursorHide(run.Console);
  ShowKeyHelp(run, state);
}

constexpr FilterBinding kFilterKeyTable[] = {
    {{13, 0}, Take},
    {{27, 0}, Close},
    {{3, 0}, Close},        // Ctrl-C
    {{18, 0}, TakeRandom},  // Ctrl-R
    {{8, 0}, Erase},
    {{0, Scan::F10}, NewTagline},
    {{0, Scan::Home}, [](Run&, BrowserState&, TaglineFilter& f) { f.Marked = 1; }},
    {{0, Scan::Up}, [](Run&, BrowserState&, TaglineFilter& f) { f.Marked -= 1; }},
    {{0, Scan::PgUp}, [](Run&, BrowserState& s, TaglineFilter& f) { f.Marked -= s.VisibleRows - 1; }},
    {{0, Scan::End}, [](Run&, BrowserState&, TaglineFilter& f) { f.Marked = ShownCount(f); }},
    {{0, Scan::Down}, [](Run&, BrowserState&, TaglineFilter& f) { f.Marked += 1; }},
    {{0, Scan::PgDn}, [](Run&, BrowserState& s, TaglineFilter& f) { f.Marked += s.VisibleRows - 1; }},
    {{0, Scan::Del}, DeleteShown},
    {{0, Scan::F4}, EditShown},
    {{0, Scan::F1}, KeyHelp},  // ? is typed
};

FilterAction FilterActionFor(KeyPair key) {
  for (const FilterBinding& binding : kFilterKeyTable)
    if (binding.Key == key) return binding.Action;
  return nullptr;
}

}  // namespace

std::span<const FilterBinding> FilterKeys() { return kFilterKeyTable; }

void FilterList(Run& run, BrowserState& state) {
  Console& console = run.Console;
  TaglineFilter filter;
  // Everything is shown until a character is typed: the marker stays where
  // it was, and nothing is folded yet.
  filter.Shown = AllTaglines(state.Count);
  filter.MarkedBefore = state.Current;
  filter.Marked = state.Current;
  filter.Top = state.TopIndex;
  DrawFilter(run, state, filter);
  {
    RelayoutScope relayout(console, [&] {
      LayOutAgain(run, state);
      KeepFilterMarkerInView(filter, state.VisibleRows);
      DrawFilter(run, state, filter);
    });
    // A list read again may be stopped by Esc, which ends the level.
    while (!filter.Closed && state.Outcome == Outcome::Browsing) {
      const KeyPair pair = TableKey(ReadKeyPair(console));
      if (const FilterAction action = FilterActionFor(pair)) {
        action(run, state, filter);
      } else if (pair.KeyChar != 0) {
        Type(run, state, filter, pair.KeyChar);
      }
      KeepFilterMarkerInView(filter, state.VisibleRows);
      if (!filter.Closed && state.Outcome == Outcome::Browsing) DrawFilter(run, state, filter);
    }
  }
  CursorHide(console);
  // The tagfile's name comes back into the border; the browser's loop draws
  // the whole list's rows.
  if (filter.Closed) DrawFrame(run, state);
}
