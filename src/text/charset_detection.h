// Which character set a file is in, decided once on its bytes as read.
//
// With the setting Charset = AUTO: valid UTF-8 that holds a multi-byte
// character is UTF-8; any other byte of 128 or more makes it CP437; plain
// ASCII is CP437 when its first line end is CR LF (a file from the PC world)
// and otherwise follows the locale. A leading byte-order mark says UTF-8 and
// is no part of the text. Charset = CP437 or UTF-8 forces that set for every
// file; any other value means AUTO.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/charset.h"
#include "text/line_end_scan.h"

// What the Charset setting asks for (config/settings.h parses it).
enum class CharsetChoice : std::uint8_t { Auto, Cp437, Utf8 };

// What the decision needs besides a file's bytes.
struct CharsetRule {
  CharsetChoice Choice = CharsetChoice::Auto;
  Charset Locale = Charset::Cp437;  // the user's locale: UTF-8 or not
};

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Fed the bytes of a file in order, in pieces of any size; looks at each
// byte once, so a file is decided in the same pass that reads it. A byte 26
// ends the text: nothing after it is looked at.
class CharsetDetector {
 public:
  void Feed(std::string_view bytes);
  // The set of everything fed so far.
  Charset Decide(const CharsetRule& rule) const;
  // No byte of 128 or more (a byte-order mark aside): the text reads the
  // same in both sets, so what is typed into it takes the locale's set.
  bool PlainAscii() const { return !high_byte_; }

 private:
  std::uint64_t fed_ = 0;
  bool in_mark_ = true;      // every byte so far belongs to a leading byte-order mark
  bool high_byte_ = false;   // a byte of 128 or more outside the byte-order mark
  bool multi_byte_ = false;  // a valid multi-byte character, the byte-order mark included
  bool utf8_valid_ = true;   // every byte so far fits UTF-8
  // The multi-byte character being read, decoded once it is whole.
  std::array<char, 4> sequence_{};
  std::uint8_t sequence_length_ = 0;
  std::uint8_t sequence_needs_ = 0;  // 0 between characters
  LineEndScan line_ends_;
};

// The end of a longer text: when `from_start` is false, the bytes up to the
// first line end are skipped, since they may begin inside a character or
// between a CR and its LF (in a text of one long line, only the continuation
// bytes at its front). The text ends at a byte 26 within `tail` whatever is
// skipped.
void FeedTextEnd(CharsetDetector& detector, std::string_view tail, bool from_start);

// The Charset decision for the bytes of one text held whole: a file name, a
// typed line.
Charset DecideTextCharset(std::string_view bytes, const CharsetRule& rule);
