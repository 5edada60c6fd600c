// The terminal given back when kelmo itself crashes (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT, SIGSYS, SIGTRAP), before it dies of the signal.
//
// A crash can strike anywhere, inside ncurses or the allocator too, so the
// handler uses only async-signal-safe calls: write() of a reset sequence
// made ready beforehand and tcsetattr() of the modes saved at the start.
// What it needs is therefore kept in static storage, the one place a signal
// handler can reach. The sanitizer build installs nothing: its own reports
// of a crash must stay intact.
#pragma once

#include <termios.h>

#include <string_view>

// From here on a crash writes `reset` (and `shape_reset` while the cursor
// shows a shape of kelmo's) to `terminal_fd` and sets `modes` on it. Longer
// sequences than a terminal's usual few dozen bytes are cut.
void ArmCrashRestore(int terminal_fd, const termios& modes, std::string_view reset, std::string_view shape_reset);
void SetCrashShapeSent(bool sent);
// The terminal is back: a crash now only dies of its signal.
void DisarmCrashRestore();
