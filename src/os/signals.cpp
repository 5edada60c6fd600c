#include "os/signals.h"

#include <csignal>
#include <cstdlib>

std::vector<int> TerminatingSignals() {
  std::vector<int> signals{SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGPIPE,
                           SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};
  // SIGRTMIN lies above the ones the C library keeps for itself.
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
  return signals;
}

SignalHold::SignalHold() {
  sigset_t held;
  sigemptyset(&held);
  for (int s : TerminatingSignals()) sigaddset(&held, s);
  sigprocmask(SIG_BLOCK, &held, &old_mask_);
}

SignalHold::~SignalHold() { sigprocmask(SIG_SETMASK, &old_mask_, nullptr); }

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

void DieOfSignal(int signal_number) {
  std::signal(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal_number);
  std::_Exit(128 + signal_number);  // only if the signal could not end the process
}
