// Key a: a tagline quoted in the message being answered, adopted into the
// tagfile (or used once) through the new-tagline dialog.
#pragma once

#include "browser/browser_state.h"
#include "browser/run.h"

// Offers the last tagline the message quotes that the tagfile does not hold
// yet in the new-tagline dialog, in place of its kept text: F10 stores it and
// takes it, CR takes it once, ESC leaves it. Pressed again, the one quoted
// before the last offered, and after the first the last again. None at all:
// "No tagline to adopt". The message is read now, and only read.
void AdoptTagline(Run& run, BrowserState& state);
