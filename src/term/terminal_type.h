// Whether the terminfo database describes the terminal that TERM names, and
// whether that terminal can show a full screen at all.
//
// Asked apart from newterm(), which loses memory when it fails, and kept out
// of terminal.cpp because <term.h> defines a macro for every capability name
// (columns, lines, bell, ...).
#pragma once

enum class TerminalFitness {
  Usable,
  Unknown,            // terminfo has no entry for TERM
  CannotPlaceCursor,  // no cursor addressing (TERM=dumb): only the bottom row could be drawn
};

// `fd` is the terminal the screen would be drawn on.
TerminalFitness CheckTerminalType(int fd);
