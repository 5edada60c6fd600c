// The signals that end kelmo, and what it does about them outside the key
// wait: the ones that come from outside can be held for a moment, and kelmo
// can die of one after it has given the terminal back.
//
// Crash signals (a fault inside kelmo) are crash_restore.h's; SIGXFSZ is
// ignored, so that a file grown past the size limit is a write error.
#pragma once

#include <signal.h>

#include <utility>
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

// Around a read(2) that may block in the kernel (a pipe, a /proc file, a
// network file system): the terminating signals that are blocked and not
// ignored are unblocked and caught by a handler without SA_RESTART, so that one of them
// makes the read fail with EINTR instead of waiting behind a mask or a
// signalfd; and `terminal` (unless -1) sends SIGIO when a key comes. On the
// way out the mask, the actions and the terminal's flags are put back and a
// terminating signal that came is raised again, so it is acted on as it
// would have been without this scope. A read that the kernel does not let a
// signal interrupt (a hung FUSE or hard NFS mount) still cannot be ended.
class InterruptibleRead {
 public:
  explicit InterruptibleRead(int terminal);
  ~InterruptibleRead();
  InterruptibleRead(const InterruptibleRead&) = delete;
  InterruptibleRead& operator=(const InterruptibleRead&) = delete;

  // A signal has come, or the terminal has input waiting: the read is not
  // to be started, or has been interrupted.
  bool Interrupted() const;

 private:
  std::vector<std::pair<int, struct sigaction>> old_actions_;
  sigset_t caught_{};
  sigset_t old_mask_{};
  int terminal_;
  int terminal_flags_ = -1;
  bool input_waiting_ = false;
};

// A file write beyond RLIMIT_FSIZE then fails with EFBIG instead of ending
// the process.
void IgnoreFileSizeSignal();

// Ends the process by `signal_number` with its default action, as if it had
// never been caught or blocked.
[[noreturn]] void DieOfSignal(int signal_number);
