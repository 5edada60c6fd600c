#include "text/charset_detection.h"

#include <cstdint>
#include <cstring>

#include "text/utf8.h"

namespace {

// The place of the first byte of 128 or more at or after `from`, or the end:
// eight bytes a step, as most text is plain ASCII.
std::size_t FirstHighByte(std::string_view bytes, std::size_t from) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  std::size_t i = from;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    if ((word & kHighBits) != 0) break;
  }
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  return i;
}

}  // namespace

void CharsetDetector::Feed(std::string_view bytes) {
  bytes = bytes.substr(0, line_ends_.Feed(bytes));
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Nothing more can change the decision but the count.
    if (high_byte_ && !utf8_valid_) {
      fed_ += bytes.size() - i;
      return;
    }
    // ASCII between characters, past a byte-order mark, tells nothing new.
    if (sequence_needs_ == 0 && (!in_mark_ || fed_ >= kByteOrderMark.size())) {
      const std::size_t high = FirstHighByte(bytes, i);
      fed_ += high - i;
      i = high;
      if (i == bytes.size()) return;
    }
    const char c = bytes[i++];
    const auto byte = static_cast<unsigned char>(c);
    bool in_mark = false;
    if (fed_ < kByteOrderMark.size() && in_mark_) {
      in_mark = byte == static_cast<unsigned char>(kByteOrderMark[fed_]);
      // A mark that breaks off was high bytes after all.
      if (!in_mark && fed_ > 0) high_byte_ = true;
      in_mark_ = in_mark;
    }
    ++fed_;
    if (byte >= 0x80 && !in_mark) high_byte_ = true;
    if (!utf8_valid_) continue;
    if (sequence_needs_ > 0) {
      sequence_[sequence_length_++] = c;
      if (sequence_length_ < sequence_needs_) continue;
      const bool valid = DecodeUtf8(std::string_view(sequence_.data(), sequence_length_), 0).Valid;
      sequence_length_ = sequence_needs_ = 0;
      if (valid) {
        multi_byte_ = true;
      } else {
        utf8_valid_ = false;
      }
      continue;
    }
    if (byte < 0x80) continue;
    sequence_needs_ = Utf8SequenceLength(byte);
    if (sequence_needs_ == 0) {
      utf8_valid_ = false;
      continue;
    }
    sequence_[0] = c;
    sequence_length_ = 1;
  }
}

Charset CharsetDetector::Decide(const CharsetRule& rule) const {
  if (rule.Choice == CharsetChoice::Cp437) return Charset::Cp437;
  if (rule.Choice == CharsetChoice::Utf8) return Charset::Utf8;
  // A character cut short by the end of the text is no valid UTF-8.
  if (utf8_valid_ && sequence_needs_ == 0 && multi_byte_) return Charset::Utf8;
  if (high_byte_) return Charset::Cp437;
  if (line_ends_.Found() == LineEnd::CrLf) return Charset::Cp437;
  return rule.Locale;
}

Charset DecideTextCharset(std::string_view bytes, const CharsetRule& rule) {
  CharsetDetector detector;
  detector.Feed(bytes);
  return detector.Decide(rule);
}

void FeedTextEnd(CharsetDetector& detector, std::string_view tail, bool from_start) {
  tail = tail.substr(0, tail.find(kEndOfText));
  if (!from_start) {
    std::size_t start = tail.find_first_of("\r\n");
    if (start != std::string_view::npos) {
      start += tail.substr(start, 2) == "\r\n" ? 2 : 1;
    } else {
      // One long line: at least no character cut at its front.
      start = 0;
      while (start < 3 && start < tail.size() && (static_cast<unsigned char>(tail[start]) & 0xC0) == 0x80) ++start;
    }
    tail.remove_prefix(start);
  }
  detector.Feed(tail);
}
