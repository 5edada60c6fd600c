#include "browser/browse_tagfile.h"

#include "browser/browser_screen.h"
#include "browser/dialogs.h"
#include "browser/nested_tagfile.h"
#include "browser/random_pick.h"
#include "config/config_table.h"
#include "config/settings.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "toolkit/cursor_shape.h"
#include "toolkit/strings.h"

namespace {

using KeyAction = void (*)(Run& run, BrowserState& state);

struct KeyBinding {
  KeyPair Key;  // (character, 0) for an ordinary key, (0, scan code) for an extended one
  KeyAction Action;
};

// The browser's keys. A key not in the table does nothing of its own, but
// the rows are drawn again after it like after any other.
constexpr KeyBinding kKeyTable[] = {
    {{13, 0}, [](Run&, BrowserState& s) { s.Accepted = true; }},
    {{27, 0}, [](Run&, BrowserState& s) { s.Aborted = true; }},
    {{'r', 0}, RandomPick},
    {{'R', 0}, ShufflePick},
    {{'s', 0}, SearchDialog},
    {{0, Scan::F10}, [](Run& r, BrowserState& s) { NewTaglineDialog(r, s, s.TagfilePath); }},
    {{0, Scan::Home}, [](Run&, BrowserState& s) { s.Current = 1; }},
    {{0, Scan::Up}, [](Run&, BrowserState& s) { s.Current -= 1; }},
    {{0, Scan::PgUp}, [](Run&, BrowserState& s) { s.Current -= s.VisibleRows - 1; }},
    {{0, Scan::Left}, [](Run&, BrowserState& s) { SearchStep(s, -1); }},
    {{0, Scan::Right}, [](Run&, BrowserState& s) { SearchStep(s, +1); }},
    {{0, Scan::End}, [](Run&, BrowserState& s) { s.Current = s.Count; }},
    {{0, Scan::Down}, [](Run&, BrowserState& s) { s.Current += 1; }},
    {{0, Scan::PgDn}, [](Run&, BrowserState& s) { s.Current += s.VisibleRows - 1; }},
};

KeyAction ActionFor(const BrowserState& state) {
  for (const KeyBinding& binding : kKeyTable)
    if (binding.Key == KeyPair{state.KeyChar, state.KeyScan}) return binding.Action;
  return nullptr;
}

// Screenlines is limited to 5..255: below 5 the window has no row for a
// tagline, above 255 the screen has no row for the shadow.
int ScreenLines(const Run& run) {
  return ClampNumber(StrToNumber(GetSetting(run.Config, kScreenlines).View()), 5, 255);
}

void SetGeometry(BrowserState& state, int screen_lines) {
  state.WinWidth = 70;
  state.WinHeight = screen_lines - 4;
  state.WinLeft = (80 - state.WinWidth) / 2 + 1;
  state.WinTop = 3;
  state.VisibleRows = MinNumber(state.WinHeight, state.Count);
  state.RowWidth = state.WinWidth;
  state.ListLeft = state.WinLeft;
  state.ListTop = state.WinTop;
  state.TopIndex = 1;
  state.Current = 1;
  state.Aborted = false;
  state.Accepted = false;
  state.TakeTyped = false;
}

// Brings TopIndex and then Current back into range after any key, also one
// that moved Current past an end.
void ScrollAndClamp(BrowserState& state) {
  if (state.Current < state.TopIndex) state.TopIndex = state.Current;
  if (state.Current > state.TopIndex + state.VisibleRows - 1) state.TopIndex = state.Current - state.VisibleRows + 1;
  state.TopIndex = ClampNumber(state.TopIndex, 1, state.Count - state.VisibleRows + 1);
  state.Current = ClampNumber(state.Current, 1, state.Count);
}

void KeyLoop(Run& run, BrowserState& state, const NestedLevel& nested_level) {
  do {
    const KeyPair key = ReadKeyPair(run.Console);
    state.KeyChar = key.KeyChar;
    // For an ordinary key only the character counts.
    state.KeyScan = key.KeyChar == 0 ? key.KeyScan : 0;
    if (const KeyAction action = ActionFor(state)) action(run, state);
    ScrollAndClamp(state);
    if (!state.Aborted && !state.Accepted) DrawRows(run, state);
    if (state.Accepted && StartsWithDots(state, state.Current)) NestingBranch(run, state, nested_level);
  } while (!state.Aborted && !state.Accepted && !state.TakeTyped && !run.DoneFlag);
}

Tagline Result(const BrowserState& state) {
  // CR on an empty list accepts nothing: there is no tagline to return.
  if (state.Accepted && state.Current >= 1 && state.Current <= state.Count)
    return {(*state.List)[state.Current - 1], state.ListCharset};
  // Typed in the tagfile's typing set, and no longer than a tagline.
  if (state.TakeTyped) return {state.NewLine, state.TypingCharset};
  return {};
}

}  // namespace

void SetTagfile(BrowserState& state, const NamedTagfile& tagfile) {
  state.TagfileName = tagfile.Shown;
  state.TagfilePath = ResolvePath(tagfile.Written);
}

Tagline BrowseTagfile(Run& run, BrowserState& state, const NestedLevel& nested_level) {
  Console& console = run.Console;
  // The silent pick runs as a reader's editor step, where no one may be
  // there to press a key: it needs the tagfile only when no shuffle file matches.
  if (GetSetting(run.Config, kShuffle).View() == "YES") return SilentPick(run, state);
  if (!FileExists(state.TagfilePath)) {
    ShowFailureScreen(run, "KELMO: Tagfile not found");
    return {};
  }
  if (!OpenTagfile(state, state.TagfilePath, CharsetRuleOf(run), run.Console.Backend)) {
    ShowFailureScreen(run, "KELMO: Not enough memory");
    return {};
  }
  const int screen_lines = ScreenLines(run);
  SetGeometry(state, screen_lines);
  state.SavedCursor = GetCursorShape(console);
  CursorHide(console);
  state.SavedAttr = console.Screen.CurrentAttr;
  // The model gets every row of the layout, so nothing is drawn off it even
  // when Screenlines exceeds the terminal.
  EnsureRows(console, screen_lines);
  if (run.NestingDepth == 1) {
    SetColor(run, kColorBackground);
    ClearScreen(console);
    DrawShadow(run, state);
  }
  DrawFrame(run, state);
  DrawRows(run, state);

  KeyLoop(run, state, nested_level);

  const Tagline result = Result(state);
  state.List.reset();
  console.Screen.CurrentAttr = state.SavedAttr;
  SetCursorShape(console, state.SavedCursor);
  return result;
}
