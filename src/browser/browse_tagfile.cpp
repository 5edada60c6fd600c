#include "browser/browse_tagfile.h"

#include "browser/browser_screen.h"
#include "browser/key_table.h"
#include "browser/nested_tagfile.h"
#include "browser/random_pick.h"
#include "browser/window_layout.h"
#include "config/settings.h"
#include "files/files.h"
#include "os/paths.h"
#include "text/strings.h"
#include "toolkit/console.h"
#include "toolkit/cursor_shape.h"

namespace {

void StartAtTheTop(BrowserState& state) {
  state.TopIndex = 1;
  state.Current = 1;
  state.Outcome = Outcome::Browsing;
}

void KeyLoop(Run& run, BrowserState& state, const NestedLevel& nested_level) {
  do {
    state.Key = TableKey(ReadKeyPair(run.Console));
    if (const KeyAction action = ActionFor(state.Key)) action(run, state);
    KeepMarkerInView(state);
    if (state.Outcome == Outcome::Browsing || state.Outcome == Outcome::TakeTyped) DrawRows(run, state);
    if (state.Outcome == Outcome::Accepted && StartsWithDots(state, state.Current))
      NestingBranch(run, state, nested_level);
  } while (state.Outcome == Outcome::Browsing && !run.DoneFlag);
}

Tagline Result(const BrowserState& state) {
  // CR on an empty list accepts nothing: there is no tagline to return.
  if (state.Outcome == Outcome::Accepted && state.Current >= 1 && state.Current <= state.Count)
    return {TaglineText((*state.List)[state.Current - 1]), state.ListCharset};
  // Typed in the tagfile's typing set, and no longer than a tagline.
  if (state.Outcome == Outcome::TakeTyped) return {state.NewLine, state.TypingCharset};
  return {};
}

}  // namespace

void SetTagfile(BrowserState& state, std::string_view tagfile) {
  state.TagfileName = tagfile;
  state.TagfilePath = ResolvePath(tagfile);
}

Tagline BrowseTagfile(Run& run, BrowserState& state, const NestedLevel& nested_level) {
  Console& console = run.Console;
  // The silent pick runs as a reader's editor step, where no one may be
  // there to press a key: it needs the tagfile only when no shuffle file matches.
  if (run.Settings.Shuffle) return SilentPick(run, state);
  if (!FileExists(state.TagfilePath)) {
    // Which file, and how to come by one: a first run has none yet.
    ShowFailureScreen(run, "KELMO: Tagfile not found", state.TagfilePath, "kelmo --init writes a starter one");
    return {};
  }
  // The full screen first, so that ESC and Ctrl-C can end a read that takes long.
  EnsureFullScreen(console);
  if (!OpenTagfile(state, state.TagfilePath, ListRulesOf(run), run.Console.Backend)) {
    ShowFailureScreen(run, "KELMO: Not enough memory");
    return {};
  }
  if (state.Outcome == Outcome::Aborted) {
    // ESC or Ctrl-C during the read: the level ends before its list is shown.
    state.List.reset();
    return {};
  }
  FitWindow(state, WindowLines(run), WindowFitsList(run));
  StartAtTheTop(state);
  state.SavedCursor = GetCursorShape(console);
  CursorHide(console);
  state.SavedAttr = console.Screen.CurrentAttr;
  if (run.NestingDepth == 1) {
    SetColor(run, run.Settings.ColorBackground);
    ClearScreen(console);
    DrawShadow(run, state);
  } else if (run.ShadowHeight != 0 && state.WinHeight != run.ShadowHeight) {
    // A window that fits its list is not the size of the one below: its own
    // shadow outlines it.
    MoveShadow(run, state, run.ShadowHeight);
  }
  DrawFrame(run, state);
  DrawRows(run, state);

  {
    RelayoutScope relayout(console, [&run, &state] { LayOutAgain(run, state); });
    KeyLoop(run, state, nested_level);
  }

  const Tagline result = Result(state);
  state.List.reset();
  console.Screen.CurrentAttr = state.SavedAttr;
  SetCursorShape(console, state.SavedCursor);
  return result;
}
