/*
 * Turns the terminal's rows and the list's length into the window's geometry in BrowserState, then
 * redraws for it. FitWindow comes first, since KeepMarkerInView scrolls by the VisibleRows it
 * leaves. RefitWindow touches only the shadow and frame, while LayOutAgain repaints the whole
 * screen.
 */
#include "browser/window_layout.h"

#include <algorithm>

#include "browser/browser_screen.h"
#include "config/settings.h"
#include "text/strings.h"
#include "toolkit/console.h"

int WindowLines(Run& run) {
  const int terminal_rows = TerminalRows(run.Console);
  const int wanted = run.Settings.ScreenlinesAuto ? terminal_rows : run.Settings.Screenlines;
  // Below the fewest the window has no row for a tagline, above 255 the
  // screen has no row for the shadow.
  return ClampNumber(MinNumber(wanted, terminal_rows), kFewestWindowLines, 255);
}

bool WindowFitsList(Run& run) { return run.Settings.ScreenlinesAuto; }

void FitWindow(BrowserState& state, int screen_lines, bool fit_list) {
  state.WinWidth = kListWidth;
  // With 25 lines and three taglines this gives 3 rows when fitting, else 21; an empty list still
  // gets one.
  state.WinHeight = fit_list ? std::max(1, MinNumber(state.Count, screen_lines - 4)) : screen_lines - 4;
  state.WinLeft = (80 - state.WinWidth) / 2 + 1;
  state.WinTop = 3;
  state.VisibleRows = MinNumber(state.WinHeight, state.Count);
}

void KeepMarkerInView(BrowserState& state) {
  if (state.Current < state.TopIndex) state.TopIndex = state.Current;
  // Current may still be out of range here: with 30 taglines, 21 visible and Current 31, TopIndex
  // becomes 11, then 10, and Current 30.
  if (state.Current > state.TopIndex + state.VisibleRows - 1) state.TopIndex = state.Current - state.VisibleRows + 1;
  state.TopIndex = ClampNumber(state.TopIndex, 1, state.Count - state.VisibleRows + 1);
  state.Current = ClampNumber(state.Current, 1, state.Count);
}

void RefitWindow(Run& run, BrowserState& state) {
  // Kept before FitWindow overwrites it, to tell whether the shadow must move.
  const int height = state.WinHeight;
  FitWindow(state, WindowLines(run), WindowFitsList(run));
  if (state.WinHeight != height && run.ShadowHeight != 0) MoveShadow(run, state, run.ShadowHeight);
  DrawFrame(run, state);
}

void LayOutAgain(Run& run, BrowserState& state) {
  FitWindow(state, WindowLines(run), WindowFitsList(run));
  KeepMarkerInView(state);
  SetColor(run, run.Settings.ColorBackground);
  ClearScreen(run.Console);
  DrawShadow(run, state);
  DrawFrame(run, state);
  DrawRows(run, state);
}
