// How big a level's window is on the terminal there is, and laying it out
// again when the terminal changes size.
#pragma once

#include "browser/browser_state.h"
#include "config/run.h"

// The screen lines the window is sized for: Screenlines, or the terminal's
// rows with AUTO, but never more than the terminal has; within 5..255 (a
// text that is not a number is 0, so 5).
int WindowLines(Run& run);

// The window's place and size for `screen_lines` lines; the marker and the
// scroll position are left as they are.
void FitWindow(BrowserState& state, int screen_lines);

// Brings TopIndex and then Current back into range after any key, also one
// that moved Current past an end, and after the window has changed size.
void KeepMarkerInView(BrowserState& state);

// The level for the terminal's new size: the window fitted to it, the marker
// on its tagline and in view, and everything drawn anew, background and
// shadow too. The level's list must be loaded.
void LayOutAgain(Run& run, BrowserState& state);
