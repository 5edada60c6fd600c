// How big a level's window is on the terminal there is, and laying it out
// again when the terminal changes size.
#pragma once

#include "browser/browser_state.h"
#include "browser/run.h"

// The fewest screen lines a window fits in: its frame, one tagline and the
// shadow below the key help's row. The terminal asks for more below it.
inline constexpr int kFewestWindowLines = 5;

// The screen lines the window is sized for: Screenlines, or the terminal's
// rows with AUTO, but never more than the terminal has; within
// kFewestWindowLines..255 (a text that is not a number is 0, so the fewest).
int WindowLines(Run& run);

// Whether the window's height follows its list (Screenlines = AUTO) rather
// than the screen lines alone.
bool WindowFitsList(Run& run);

// The window's place and size for `screen_lines` lines: screen_lines - 4
// rows, or with `fit_list` no more rows than the list has (at least one), so
// that the shadow outlines the frame. The marker and the scroll position are
// left as they are.
void FitWindow(BrowserState& state, int screen_lines, bool fit_list);

// The window fitted again after the list changed its length (F10 added a
// tagline): when its height changed, the shadow follows and the frame is
// drawn for it; the rows come with the next DrawRows.
void RefitWindow(Run& run, BrowserState& state);

// Brings TopIndex and then Current back into range after any key, also one
// that moved Current past an end, and after the window has changed size.
void KeepMarkerInView(BrowserState& state);

// The level for the terminal's new size: the window fitted to it, the marker
// on its tagline and in view, and everything drawn anew, background and
// shadow too. The level's list must be loaded.
void LayOutAgain(Run& run, BrowserState& state);
