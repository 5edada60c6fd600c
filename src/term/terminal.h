// The real terminal, through ncursesw: shows the screen model and turns the
// keys of an ordinary keyboard into PC key pairs.
//
// Nothing touches the terminal until the full screen starts; before that a
// plain line is ordinary standard output. The full screen runs in the
// terminal's alternate screen, in raw mode, and is given back by Restore, by
// the destructor, and before the process dies of any signal that ends it:
// one from outside in the key wait or between the blocks of a long read
// (WhileReading), a crash at once (crash_restore.h). Ctrl-Z in a key wait gives
// it back too and stops kelmo's process group, as the shell would; once
// continued, the wait shows the screen again whole and goes on.
#pragma once

#include <memory>

#include "term/screen.h"

class TerminalBackend : public ConsoleBackend {
 public:
  // `locale_utf8`: whether the user's locale is UTF-8 (UserLocaleIsUtf8()),
  // asked once by the caller, who needs it too. `fewest_rows`: the smallest
  // height the caller's screen fits in; below it (or below 80 columns) a
  // line asking for a larger terminal stands in for the screen.
  TerminalBackend(bool locale_utf8, int fewest_rows);
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  int StartFullScreen() override;
  int TerminalRows() const override;
  void WritePlainLine(std::string_view text) override;
  KeyPair WaitForKey(const Screen& screen) override;
  bool IsMonochrome() const override;
  bool ShowsWideCharacters() const override;
  void Restore() override;
  // A long or blocked read is under way: acts on a signal that has come;
  // false on ESC or Ctrl-C (the read ends as ESC ends the list) or when the
  // terminal is gone. Other keys wait for the next key read.
  bool WhileReading() override;
  int InterruptingInput() const override;

 private:
  enum class Mode {
    Plain,       // the full screen has not started
    FullScreen,  // ncurses owns the terminal
    NoTerminal,  // there was none: nothing is drawn and every key read answers ESC
    Restored,    // the terminal has been given back
  };
  // Everything that exists only while ncurses runs; defined beside the code so
  // that curses' macros stay out of every file that includes this header.
  struct Session;

  void GiveUp(std::string_view reason);
  [[noreturn]] void DieOf(int signal_number);

  Mode mode_ = Mode::Plain;
  int rows_ = 25;
  bool monochrome_ = false;
  // Both for plain lines and for the full screen.
  bool utf8_;
  int fewest_rows_;
  std::unique_ptr<Session> session_;
};
