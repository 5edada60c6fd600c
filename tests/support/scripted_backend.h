// A backend for tests: keys come from a queue, and when it runs dry every read
// answers ESC, so no test can hang waiting for a key.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "term/screen.h"

class ScriptedBackend : public ConsoleBackend {
 public:
  explicit ScriptedBackend(std::vector<KeyPair> keys = {}, int rows = 25, bool monochrome = false);

  // Adds ordinary keys, one per character of the UTF-8 `text` (a byte that
  // is no UTF-8 is a key of its own value).
  void Type(std::string_view text);
  void Press(KeyPair key);
  void PressScan(std::uint8_t scan);
  // The terminal changes to `rows` rows at this point of the keys.
  void ResizeTo(int rows);

  int StartFullScreen() override;
  int TerminalRows() const override { return rows_; }
  void WritePlainLine(std::string_view text) override;
  KeyPair WaitForKey(const Screen& screen) override;
  bool IsMonochrome() const override { return monochrome_; }
  bool ShowsWideCharacters() const override { return true; }
  void Restore() override {}

  // What a test looks at afterwards.
  bool FullScreenStarted() const { return started_; }
  const std::vector<std::string>& PlainLines() const { return plain_lines_; }
  int KeysRead() const { return keys_read_; }
  // The screen as it was shown for each key read, oldest first.
  const std::vector<Screen>& Frames() const { return frames_; }

 private:
  std::deque<KeyPair> keys_;
  std::deque<int> resizes_;  // the rows of each kResizeKey in keys_, in order
  int rows_;
  bool monochrome_;
  bool started_ = false;
  int keys_read_ = 0;
  std::vector<std::string> plain_lines_;
  std::vector<Screen> frames_;
};
