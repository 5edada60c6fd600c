// The end-to-end harness: a program running in a pseudo-terminal whose output
// goes through a real terminal emulator (libvterm), so that a test reads the
// screen the way a user sees it, cell by cell, and types keys as an xterm
// sends them.
//
//   ScratchFolder dir;
//   dir.Write("MSG.TMP", "Hello\r\n");
//   PtySession s({.Argv = {KelmoBinary(), "MSG.TMP"}, .Dir = dir.Path()});
//   s.WaitStill();
//   EXPECT_EQ(s.RowText(3), "...");
//   EXPECT_EQ(s.Cell(5, 3).Fg, 14);
//   s.SendKey("Down");
//   ExitStatus status = s.WaitExit();
//
// Positions are 1-based (column, row), as on the PC screen. Every wait has an
// overall timeout, and the destructor kills the program, so a test never hangs
// and never leaves a process behind.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/child_process.h"

struct VTerm;
struct VTermScreen;

// One cell as the terminal shows it.
struct ScreenCell {
  std::string Glyph;  // UTF-8; " " for a cell nothing was written to
  char32_t CodePoint = U' ';
  // PC colour numbers 0-15, mapped back from the terminal's colour index (a
  // bold foreground of 0-7 counts as the bright one, as 8-colour terminals
  // show it); -1 for the terminal's default colour, -2 for any other colour.
  int Fg = -1;
  int Bg = -1;
  bool Bold = false;
  bool Reverse = false;
  bool Underline = false;
};

enum class CursorLook { Block, Underline, Bar };

struct CursorState {
  int Col = 1;
  int Row = 1;
  bool Visible = true;
  bool Blinking = false;
  CursorLook Look = CursorLook::Block;
};

// The bytes an xterm sends for a named key: Up, Down, Left, Right, Home, End,
// PgUp, PgDn, Ins, Del, F1-F12, Enter, Esc, Backspace, Tab. Aborts on any
// other name: that is a mistake in the test.
std::string KeySequence(std::string_view name);

class PtySession {
 public:
  explicit PtySession(PtyOptions options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t Pid() const { return pid_; }

  // Typing.
  void Send(std::string_view bytes);
  void SendKey(std::string_view name);

  // Waiting. Each returns false when its timeout ran out first.
  // Until no output came for `quiet` (and at least some output came at all).
  bool WaitStill(std::chrono::milliseconds quiet = std::chrono::milliseconds(150),
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool WaitForText(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Until the program has ended; drains its last output into the screen.
  ExitStatus WaitExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Reading the screen.
  ScreenCell Cell(int col, int row) const;
  std::string RowText(int row) const;  // trailing blanks dropped
  std::string ScreenText() const;      // every row, joined with '\n'
  CursorState Cursor() const;
  bool AltScreen() const { return alt_screen_; }
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }

  // Everything the program sent to the terminal, and how much.
  std::size_t BytesReceived() const { return output_.size(); }
  const std::string& Output() const { return output_; }

  // The terminal changes size: the program gets SIGWINCH.
  void Resize(int rows, int cols);
  // The terminal goes away (its window closed): the master side is closed.
  void Hangup();
  void Kill(int signal_number);

  // The tty modes of the terminal now, readable after the program has ended.
  std::optional<termios> TtyModes() const;
  const termios& ModesAtStart() const { return modes_at_start_; }

 private:
  // Reads what the program sent within `wait`; true if anything came.
  bool Pump(std::chrono::milliseconds wait);
  void Reap(bool block);

  friend struct VTermCallbacks;

  int master_fd_ = -1;
  int slave_fd_ = -1;  // kept open so the tty modes stay readable after the program ends
  pid_t pid_ = -1;
  std::optional<int> wait_status_;
  int rows_;
  int cols_;
  termios modes_at_start_{};
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string output_;
  std::chrono::steady_clock::time_point last_output_;
  bool cursor_visible_ = true;
  bool cursor_blinking_ = false;
  CursorLook cursor_look_ = CursorLook::Block;
  bool alt_screen_ = false;
};
