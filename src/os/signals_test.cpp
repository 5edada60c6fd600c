/*
 * Runs each case in a death-test child, because a passing case ends its process by a signal.
 */
#include "os/signals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace {

void Ignore(int) {}

}  // namespace

TEST(SignalHold, ATerminatingSignalWaitsUntilTheHoldEnds) {
  for (int signal_number : {SIGTERM, SIGUSR1, SIGPIPE, SIGRTMIN}) {
    // The inner braces end the hold before _exit(0): the text on stderr shows that raise returned,
    // and the pending signal then kills the child before it can exit normally.
    EXPECT_EXIT(
        {
          {
            SignalHold hold;
            raise(signal_number);
            std::fputs("still here", stderr);
          }
          _exit(0);
        },
        ::testing::KilledBySignal(signal_number), "still here")
        << strsignal(signal_number);
  }
}

TEST(DieOfSignal, DiesOfTheSignalEvenWhenItWasCaughtAndBlocked) {
  EXPECT_EXIT(
      {
        std::signal(SIGTERM, Ignore);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        sigprocmask(SIG_BLOCK, &blocked, nullptr);
        DieOfSignal(SIGTERM);
      },
      ::testing::KilledBySignal(SIGTERM), "");
}
