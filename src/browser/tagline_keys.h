// Del and F4: deleting and mending the marked tagline in its tagfile. Both
// change the file only where it is as the list read it (store/tagline_edit.h);
// otherwise "The tagfile has changed" shows and the list is read again. Both
// work on a full list too, and on a nested level's own file.
#pragma once

#include "browser/browser_state.h"
#include "browser/run.h"

// Asks "Delete this tagline? (y/n)": y or Y removes the marked tagline's line
// from the tagfile, any other key keeps it.
void DeleteMarkedTagline(Run& run, BrowserState& state);

// The line editor over the marked row with the marked tagline's text: F10
// puts the edited text in the tagline's place in the tagfile and takes it,
// Enter takes it once without storing, Esc changes nothing. A tagline whose
// line is longer than the list shows is not edited here: its unseen tail
// would be lost.
void EditMarkedTagline(Run& run, BrowserState& state);

// Reads the level's list from its file again, after the file changed: the
// window fitted to the new count, the marker kept on its number.
void ReadListAgain(Run& run, BrowserState& state);
