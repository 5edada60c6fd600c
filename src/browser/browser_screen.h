// What the user sees of a browser level: shadow, frame and rows (the message
// line over them is in message_line.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "browser/browser_state.h"
#include "browser/run.h"

// CurrentAttr := attr, one of run.Settings' colours.
void SetColor(Run& run, std::uint8_t attr);

// A failure screen of the browser: the screen cleared in the attribute in
// force, the message at column 25 of row 12, a key. The message stays.
void ShowFailureScreen(Run& run, std::string_view message);
// The same, with the name of the file it is about on the row below (from
// column 25 when it fits, else as far left as it needs; a name longer than
// the row shows its end) and `advice` below that.
void ShowFailureScreen(Run& run, std::string_view message, std::string_view name, std::string_view advice);

// The shadow of a window of WinHeight rows; the run remembers that height.
void DrawShadow(Run& run, const BrowserState& state);
// The shadow for the window's height now, where one for `old_height` rows
// was drawn: the cells of the old one take the background colour first.
void MoveShadow(Run& run, const BrowserState& state, int old_height);
void DrawFrame(Run& run, const BrowserState& state);
// The frame around `rows` rows instead of VisibleRows.
void DrawFrameOfRows(Run& run, const BrowserState& state, int rows);
// The list's rows, from tagline TopIndex on.
void DrawRows(Run& run, const BrowserState& state);
// The window's rows `first` to `last` (0 is the top row), row `row` showing
// the tagline numbered `number_at(row)` from 1, or blank for 0. The tagline
// numbered `marked` is in the marker's colour and stands out; no other row
// does.
void DrawTaglineRows(Run& run, const BrowserState& state, int first, int last, int marked,
                     const std::function<int(int row)>& number_at);

// What `draw` puts over the level, until a key: after a resize the level is
// laid out again by the relayout in force and `draw` draws over it anew.
// Then what it covered comes back. Returns the key.
KeyPair ReadKeyOver(Console& console, const std::function<void()>& draw);
