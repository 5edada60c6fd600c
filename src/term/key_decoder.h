// The bytes a terminal sends, turned into PC key pairs one key at a time.
//
// A key is one of:
//   - a typed character in UTF-8, whatever the locale: bytes that are no
//     UTF-8 are dropped whole, and the byte that broke a character off is
//     read afresh;
//   - a whole control sequence: ESC [ parameters intermediates final (CSI),
//     ESC O parameters final (SS3), or the Linux console's ESC [ [ letter;
//   - ESC followed by one character (the Alt key);
//   - ESC alone, once the escape delay has passed with nothing after it.
// A sequence that names no key of the bindings is no key at all: it is
// dropped whole, so Ctrl-Right or Alt-x can never fall apart into an ESC that
// ends the list and letters that are typed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/key_pair.h"

struct KeyBinding {
  std::string Sequence;  // starts with ESC
  KeyPair Key;
};

class KeyDecoder {
 public:
  // The first binding of a sequence counts; later ones for the same bytes are
  // ignored.
  explicit KeyDecoder(std::vector<KeyBinding> bindings);

  // Takes the next byte; gives the key it completes, if any.
  std::optional<KeyPair> Feed(std::uint8_t byte);
  // Whether an ESC or a sequence has begun and waits for its next byte.
  bool Waiting() const { return state_ != State::Ground && state_ != State::Character; }
  // The escape delay ran out while Waiting(): a lone ESC is the ESC key, an
  // unfinished sequence is dropped.
  std::optional<KeyPair> Expire();

 private:
  enum class State {
    Ground,         // between keys
    Character,      // inside a UTF-8 character
    Escape,         // ESC read
    Csi,            // ESC [ and parameters or intermediates
    LinuxFunction,  // ESC [ [
    Ss3,            // ESC O and parameters
    AltCharacter,   // ESC and the first bytes of a UTF-8 character
  };

  std::optional<KeyPair> FeedGround(std::uint8_t byte);
  std::optional<KeyPair> FeedCharacter(std::uint8_t byte, bool alt);
  std::optional<KeyPair> FeedSequence(std::uint8_t byte);
  std::optional<KeyPair> Finish();
  void Reset();

  std::vector<KeyBinding> bindings_;
  State state_ = State::Ground;
  std::string sequence_;             // the escape sequence so far, ESC included
  bool too_long_ = false;            // longer than any binding: matches none
  std::array<char, 4> character_{};  // the bytes of the UTF-8 character so far
  std::uint8_t character_length_ = 0;
  std::uint8_t character_needs_ = 0;  // its length, from its first byte
};
