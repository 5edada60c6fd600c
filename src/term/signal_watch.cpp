#include "term/signal_watch.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include "os/signals.h"

SignalWatch::SignalWatch() {
  std::vector<int> signals = TerminatingSignals();
  signals.push_back(SIGWINCH);
  sigset_t watched;
  sigemptyset(&watched);
  for (int s : signals) {
    struct sigaction before {};
    sigaction(s, nullptr, &before);
    old_actions_.emplace_back(s, before);
    // An ignored signal (nohup) stays ignored and unwatched: Linux keeps even
    // an ignored signal pending while it is blocked.
    if (before.sa_handler != SIG_IGN) sigaddset(&watched, s);
  }
  sigprocmask(SIG_BLOCK, &watched, &old_mask_);
  fd_.Reset(signalfd(-1, &watched, SFD_CLOEXEC | SFD_NONBLOCK));
  // Without a signalfd (no descriptor left) nothing would ever read the
  // blocked signals: they act as they did before instead.
  if (!fd_.IsOpen()) sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
}

SignalWatch::~SignalWatch() {
  // ncurses put its own handlers on some of these; the run's are the ones from before.
  for (const auto& [s, action] : old_actions_) sigaction(s, &action, nullptr);
  fd_.Reset();
  sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
}

int SignalWatch::Take() {
  signalfd_siginfo info{};
  if (!fd_.IsOpen() || read(fd_.Get(), &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
  return static_cast<int>(info.ssi_signo);
}
