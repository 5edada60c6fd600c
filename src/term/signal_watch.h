// The signals that end a run from outside, and the resize signal, watched
// while the full screen runs. They are blocked and read from a signalfd
// beside the terminal, so the key wait wakes for them without a handler and
// without a race between a check and poll(); the main loop then gives the
// terminal back and dies of the signal.
//
// SIGINT can only come from outside, since raw mode makes Ctrl-C a key; it is
// watched too, or ncurses' own handler would end the run with exit code 1
// instead of letting the process die of the signal.
#pragma once

#include <signal.h>

#include <utility>
#include <vector>

#include "os/descriptor.h"

class SignalWatch {
 public:
  SignalWatch();
  // Puts back the actions and the mask from before: a signal that arrived
  // after the last Take() is delivered here.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Readable when a watched signal has arrived.
  int Fd() const { return fd_.Get(); }
  // The signal that has arrived, or 0 for none; never waits.
  int Take();

 private:
  std::vector<std::pair<int, struct sigaction>> old_actions_;
  sigset_t old_mask_{};
  Descriptor fd_;
};
