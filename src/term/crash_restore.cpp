#include "term/crash_restore.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <string_view>

#include "os/system_calls.h"

namespace {

constexpr std::array<int, 7> kCrashSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerOwnsCrashes = true;
#else
constexpr bool kSanitizerOwnsCrashes = false;
#endif

struct Sequence {
  std::array<char, 256> Bytes{};
  std::size_t Size = 0;
  void Set(std::string_view text) {
    Size = std::min(text.size(), Bytes.size());
    std::memcpy(Bytes.data(), text.data(), Size);
  }
};

// Read by the handler; written only while it is not armed, except the flag
// that says whether the shape reset is due.
struct CrashRestore {
  volatile sig_atomic_t Armed = 0;
  volatile sig_atomic_t ShapeSent = 0;
  int Fd = -1;
  termios Modes{};
  Sequence Reset;
  Sequence ShapeReset;
};
CrashRestore crash_state;

// WriteAll is async-signal-safe: write(2) and nothing else. A terminal that
// takes no more leaves nothing to be done from a handler.
void Send(int fd, const Sequence& sequence) { WriteAll(fd, std::string_view(sequence.Bytes.data(), sequence.Size)); }

void OnCrash(int signal_number) {
  if (crash_state.Armed) {
    if (crash_state.ShapeSent) Send(crash_state.Fd, crash_state.ShapeReset);
    Send(crash_state.Fd, crash_state.Reset);
    tcsetattr(crash_state.Fd, TCSANOW, &crash_state.Modes);
  }
  // SA_RESETHAND has put back the default action; the signal stays blocked
  // until the handler returns and then ends the process (a fault would
  // simply strike again).
  raise(signal_number);
}

}  // namespace

void ArmCrashRestore(int terminal_fd, const termios& modes, std::string_view reset, std::string_view shape_reset) {
  if (kSanitizerOwnsCrashes) return;
  crash_state.Armed = 0;
  crash_state.Fd = terminal_fd;
  crash_state.Modes = modes;
  crash_state.Reset.Set(reset);
  crash_state.ShapeReset.Set(shape_reset);
  crash_state.ShapeSent = 0;
  struct sigaction action {};
  action.sa_handler = OnCrash;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int s : kCrashSignals) {
    struct sigaction before {};
    sigaction(s, nullptr, &before);
    if (before.sa_handler == SIG_DFL) sigaction(s, &action, nullptr);
  }
  crash_state.Armed = 1;
}

void SetCrashShapeSent(bool sent) { crash_state.ShapeSent = sent ? 1 : 0; }

void DisarmCrashRestore() {
  if (kSanitizerOwnsCrashes) return;
  crash_state.Armed = 0;
  for (int s : kCrashSignals) {
    struct sigaction before {};
    sigaction(s, nullptr, &before);
    if (before.sa_handler == OnCrash) std::signal(s, SIG_DFL);
  }
}
