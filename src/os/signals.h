// The signals that end kelmo, and what it does about them outside the key
// wait: the ones that come from outside can be held for a moment, and kelmo
// can die of one after it has given the terminal back.
//
// Crash signals (a fault inside kelmo) are crash_restore.h's; SIGXFSZ is
// ignored, so that a file grown past the size limit is a write error.
#pragma once

#include <signal.h>

#include <vector>

// Every signal whose default action ends the process, other than the crash
// signals and SIGKILL: hang-up, interrupt, quit, termination, the user
// signals, a closed pipe, the timers, the CPU limit, I/O, power and the
// real-time signals.
std::vector<int> TerminatingSignals();

// Holds the terminating signals from construction to destruction: one that
// arrives meanwhile is acted on right after (unless it was blocked before).
// For a write that must not be cut in half.
class SignalHold {
 public:
  SignalHold();
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t old_mask_{};
};

// A file write beyond RLIMIT_FSIZE then fails with EFBIG instead of ending
// the process.
void IgnoreFileSizeSignal();

// Ends the process by `signal_number` with its default action, as if it had
// never been caught or blocked.
[[noreturn]] void DieOfSignal(int signal_number);
