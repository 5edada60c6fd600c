// The real terminal, through ncursesw: shows the screen model and turns the
// keys of an ordinary keyboard into PC key pairs.
#pragma once

#include "platform/screen.h"

class TerminalBackend : public ConsoleBackend {
 public:
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  int StartFullScreen() override;
  void WritePlainLine(std::string_view text) override;
  KeyPair WaitForKey(const Screen& screen) override;
  bool IsMonochrome() const override;
  void Restore() override;
};
