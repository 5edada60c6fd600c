#include "os/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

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

namespace {

// The signal that interrupted a read. A handler can only leave word in a
// static; it is read only inside the one InterruptibleRead that is live.
volatile std::sig_atomic_t interrupting_signal = 0;

void NoteInterruption(int signal_number) { interrupting_signal = signal_number; }

}  // namespace

InterruptibleRead::InterruptibleRead(int terminal) : terminal_(terminal) {
  interrupting_signal = 0;
  struct sigaction note {};
  note.sa_handler = NoteInterruption;
  sigfillset(&note.sa_mask);
  note.sa_flags = 0;  // no SA_RESTART: the read fails with EINTR
  sigemptyset(&caught_);
  // Only a blocked signal would wait for the read to end. One that is not
  // blocked keeps its action, the default one (kelmo sets no other), which
  // ends the process in the middle of a read as well; so a read outside the
  // full screen, where nothing is blocked, arms nothing.
  sigset_t blocked;
  sigprocmask(SIG_BLOCK, nullptr, &blocked);
  for (int s : TerminatingSignals()) {
    // SIGIO is asked for below, and its default action would end the process.
    const bool asked_for = s == SIGIO && terminal_ >= 0;
    if (sigismember(&blocked, s) != 1 && !asked_for) continue;
    struct sigaction before {};
    if (sigaction(s, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    if (sigaction(s, &note, nullptr) != 0) continue;
    old_actions_.emplace_back(s, before);
    sigaddset(&caught_, s);
  }
  if (terminal_ >= 0) {
    terminal_flags_ = fcntl(terminal_, F_GETFL);
    if (terminal_flags_ >= 0 && fcntl(terminal_, F_SETOWN, getpid()) == 0)
      fcntl(terminal_, F_SETFL, terminal_flags_ | O_ASYNC);
    // A key that came before SIGIO was asked for sends none.
    pollfd input{terminal_, POLLIN, 0};
    input_waiting_ = poll(&input, 1, 0) > 0;
  }
  // A signal held until now is caught here, before the read starts.
  old_mask_ = blocked;
  if (!old_actions_.empty()) sigprocmask(SIG_UNBLOCK, &caught_, nullptr);
}

InterruptibleRead::~InterruptibleRead() {
  // Nothing armed, nothing to put back: the common case of a read outside
  // the full screen, once for every file of a shuffle pick.
  if (old_actions_.empty() && terminal_flags_ < 0) return;
  sigprocmask(SIG_BLOCK, &caught_, nullptr);
  if (terminal_flags_ >= 0) {
    fcntl(terminal_, F_SETFL, terminal_flags_);
    // A key's SIGIO left pending would look like a signal that ends the run.
    sigset_t input;
    sigemptyset(&input);
    sigaddset(&input, SIGIO);
    const timespec no_wait{};
    while (sigtimedwait(&input, nullptr, &no_wait) > 0) {
    }
  }
  for (const auto& [s, action] : old_actions_) sigaction(s, &action, nullptr);
  const int caught = interrupting_signal;
  interrupting_signal = 0;
  // Pending again under the old mask: a signalfd sees it, or its old action ends the process.
  if (caught != 0 && caught != SIGIO) raise(caught);
  sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
}

bool InterruptibleRead::Interrupted() const { return input_waiting_ || interrupting_signal != 0; }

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
