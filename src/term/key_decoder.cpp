#include "term/key_decoder.h"

#include <algorithm>
#include <utility>

#include "text/utf8.h"
#include "term/terminal_keys.h"

namespace {

constexpr std::uint8_t kEsc = 0x1B;

// No key of any terminal is longer; a longer sequence is read to its end and
// dropped, so a flood of parameter bytes costs no memory.
constexpr std::size_t kLongestSequence = 32;

// The byte classes of ECMA-48 control sequences.
bool IsParameterOrIntermediate(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }
bool IsParameter(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsFinal(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

KeyDecoder::KeyDecoder(std::vector<KeyBinding> bindings) {
  for (KeyBinding& binding : bindings) {
    const bool known = std::any_of(bindings_.begin(), bindings_.end(),
                                   [&](const KeyBinding& b) { return b.Sequence == binding.Sequence; });
    if (!known) bindings_.push_back(std::move(binding));
  }
}

void KeyDecoder::Reset() {
  state_ = State::Ground;
  sequence_.clear();
  too_long_ = false;
  character_length_ = 0;
  character_needs_ = 0;
}

std::optional<KeyPair> KeyDecoder::Feed(std::uint8_t byte) {
  switch (state_) {
    case State::Ground:
      return FeedGround(byte);
    case State::Character:
      return FeedCharacter(byte, false);
    case State::AltCharacter:
      return FeedCharacter(byte, true);
    case State::Escape:
      if (byte == kEsc) {
        // ESC twice: the first one is the ESC key, the second starts anew.
        return kEscKey;
      }
      sequence_.push_back(static_cast<char>(byte));
      if (byte == '[') {
        state_ = State::Csi;
      } else if (byte == 'O') {
        state_ = State::Ss3;
      } else if (byte < 0x80) {
        return Finish();  // Alt and a character, or a terminal's two-byte key (ESC A)
      } else {
        sequence_.pop_back();
        state_ = State::AltCharacter;
        return FeedCharacter(byte, true);
      }
      return std::nullopt;
    case State::Csi:
    case State::LinuxFunction:
    case State::Ss3:
      return FeedSequence(byte);
  }
  return std::nullopt;
}

std::optional<KeyPair> KeyDecoder::FeedGround(std::uint8_t byte) {
  if (byte == kEsc) {
    state_ = State::Escape;
    sequence_.assign(1, static_cast<char>(kEsc));
    return std::nullopt;
  }
  if (byte < 0x80) return TypedKeyPair(byte);
  state_ = State::Character;
  return FeedCharacter(byte, false);
}

// UTF-8 in every locale: a terminal sends what its user types in UTF-8 or in
// a set kelmo cannot know, and a guess could type the wrong letter.
std::optional<KeyPair> KeyDecoder::FeedCharacter(std::uint8_t byte, bool alt) {
  if (character_length_ == 0) {
    character_needs_ = Utf8SequenceLength(byte);  // a byte of 128 or more: 0, or 2 to 4
    if (character_needs_ == 0) {
      Reset();  // a byte that starts no character (Latin-1, a stray continuation) is dropped
      return std::nullopt;
    }
  } else if ((byte & 0xC0) != 0x80) {
    // A character broken off: its bytes are dropped, and the byte that broke
    // it (an ESC, a letter) is read afresh.
    Reset();
    return Feed(byte);
  }
  character_[character_length_++] = static_cast<char>(byte);
  if (character_length_ < character_needs_) return std::nullopt;  // the character goes on
  const Utf8Decoded decoded = DecodeUtf8(std::string_view(character_.data(), character_length_), 0);
  Reset();
  // An overlong form, a surrogate or a value past U+10FFFF is dropped whole.
  if (!decoded.Valid || alt) return std::nullopt;  // Alt and a character: no key of the PC keyboard here
  return TypedKeyPair(decoded.CodePoint);
}

std::optional<KeyPair> KeyDecoder::FeedSequence(std::uint8_t byte) {
  const bool continues = state_ == State::Csi   ? IsParameterOrIntermediate(byte)
                         : state_ == State::Ss3 ? IsParameter(byte)
                                                : false;
  const bool linux_function = state_ == State::Csi && byte == '[' && sequence_.size() == 2;
  if (!continues && !IsFinal(byte)) {
    // A control character or a byte no sequence holds: the sequence was cut
    // short (dropped) and the byte is read afresh.
    Reset();
    return Feed(byte);
  }
  if (sequence_.size() < kLongestSequence) {
    sequence_.push_back(static_cast<char>(byte));
  } else {
    too_long_ = true;
  }
  if (linux_function) {
    state_ = State::LinuxFunction;  // ESC [ [ A is F1 on the Linux console: one more byte
    return std::nullopt;
  }
  if (continues) return std::nullopt;
  return Finish();
}

std::optional<KeyPair> KeyDecoder::Finish() {
  std::optional<KeyPair> key;
  if (!too_long_) {
    for (const KeyBinding& binding : bindings_) {
      if (binding.Sequence == sequence_) {
        key = binding.Key;
        break;
      }
    }
  }
  Reset();
  return key;
}

std::optional<KeyPair> KeyDecoder::Expire() {
  const bool lone_escape = state_ == State::Escape;
  if (Waiting()) Reset();
  if (lone_escape) return kEscKey;
  return std::nullopt;
}
