/*
 * Plays queued keys to the code under test and records what it shows: each WaitForKey first saves
 * the screen as a frame, then hands out the next key.
 */
#include "support/scripted_backend.h"

#include "text/utf8.h"

ScriptedBackend::ScriptedBackend(std::vector<KeyPair> keys, int rows, bool monochrome)
    : keys_(keys.begin(), keys.end()), rows_(rows), monochrome_(monochrome) {}

void ScriptedBackend::Type(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Decoded decoded = DecodeUtf8(text, pos);
    // An invalid byte is queued as its own value; the unsigned cast keeps 0xE9 at 233 where char
    // is signed.
    keys_.push_back(KeyPair{decoded.Valid ? decoded.CodePoint : static_cast<std::uint8_t>(text[pos]), 0});
    pos += decoded.Length;
  }
}

void ScriptedBackend::Press(KeyPair key) { keys_.push_back(key); }

void ScriptedBackend::PressScan(std::uint8_t scan) { keys_.push_back(KeyPair{0, scan}); }

void ScriptedBackend::ResizeTo(int rows) {
  // WaitForKey takes one row count for each kResizeKey, so the two queues must grow together.
  keys_.push_back(kResizeKey);
  resizes_.push_back(rows);
}

int ScriptedBackend::StartFullScreen() {
  started_ = true;
  return rows_;
}

void ScriptedBackend::WritePlainLine(std::string_view text) { plain_lines_.emplace_back(text); }

KeyPair ScriptedBackend::WaitForKey(const Screen& screen) {
  frames_.push_back(screen);
  ++keys_read_;
  // An exhausted script keeps answering Esc, so a loop that leaves on Esc ends instead of waiting.
  if (keys_.empty()) return kEscKey;
  KeyPair key = keys_.front();
  keys_.pop_front();
  if (key == kResizeKey) {
    rows_ = resizes_.front();
    resizes_.pop_front();
  }
  return key;
}
