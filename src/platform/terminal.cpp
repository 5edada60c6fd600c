#include "platform/terminal.h"

#include <cstdio>

// Placeholder until the ncurses backend lands: plain lines only, and every key
// read answers ESC.
TerminalBackend::TerminalBackend() = default;
TerminalBackend::~TerminalBackend() = default;
int TerminalBackend::StartFullScreen() { return 25; }
void TerminalBackend::WritePlainLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
KeyPair TerminalBackend::WaitForKey(const Screen&) { return EscKey; }
bool TerminalBackend::IsMonochrome() const { return false; }
void TerminalBackend::Restore() {}
