// Whether the terminfo database describes the terminal that TERM names.
//
// Asked apart from newterm(), which loses memory when it fails, and kept out
// of terminal.cpp because <term.h> defines a macro for every capability name
// (columns, lines, bell, ...).
#pragma once

// `fd` is the terminal the screen would be drawn on.
bool KnownTerminalType(int fd);
