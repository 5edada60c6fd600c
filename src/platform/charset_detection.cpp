/*
 * Tells UTF-8 from CP437 in one pass over the bytes. Feed keeps its whole state in the detector,
 * so text may come in pieces and a character split between two of them is still checked as one.
 * Decide only reads that state and may be asked at any point; the two free functions feed a whole
 * text or the end of one.
 */
#include "platform/charset_detection.h"

CharsetChoice CharsetChoiceOf(std::string_view setting_value) {
  // The match is exact: any other spelling, "utf-8" included, means Auto.
  if (setting_value == "CP437") return CharsetChoice::Cp437;
  if (setting_value == "UTF-8") return CharsetChoice::Utf8;
  return CharsetChoice::Auto;
}

void CharsetDetector::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    bool in_mark = false;
    // Bytes that match the mark do not count as high bytes, but they still go through the UTF-8
    // check below.
    if (fed_ < kByteOrderMark.size() && in_mark_) {
      in_mark = byte == static_cast<unsigned char>(kByteOrderMark[fed_]);
      // A mark that breaks off was high bytes after all.
      if (!in_mark && fed_ > 0) high_byte_ = true;
      in_mark_ = in_mark;
    }
    ++fed_;
    if (line_end_ == LineEnd::NotYet && byte == '\n') line_end_ = LineEnd::Other;
    // Only the first line end counts. This test stands before the one that sets CrSeen, or a CR
    // would be taken for its own following byte and CR LF never be found.
    if (line_end_ == LineEnd::CrSeen) line_end_ = byte == '\n' ? LineEnd::CrLf : LineEnd::Other;
    if (line_end_ == LineEnd::NotYet && byte == '\r') line_end_ = LineEnd::CrSeen;
    if (byte >= 0x80 && !in_mark) high_byte_ = true;
    if (!utf8_valid_) continue;
    if (pending_ > 0) {
      if ((byte & 0xC0) != 0x80) {
        utf8_valid_ = false;
        continue;
      }
      code_point_ = (code_point_ << 6) | (byte & 0x3F);
      if (--pending_ > 0) continue;
      // Refuses overlong forms and surrogates: E0 82 80 decodes to 0x80, below 0x800, and ED A0 80
      // to 0xD800.
      const char32_t lowest = length_ == 2 ? 0x80 : length_ == 3 ? 0x800 : 0x10000;
      if (code_point_ < lowest || code_point_ > 0x10FFFF || (code_point_ >= 0xD800 && code_point_ <= 0xDFFF)) {
        utf8_valid_ = false;
      } else {
        multi_byte_ = true;
      }
      continue;
    }
    if (byte < 0x80) continue;
    if (byte >= 0xC2 && byte <= 0xDF) {
      length_ = 2, code_point_ = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      length_ = 3, code_point_ = byte & 0x0F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      length_ = 4, code_point_ = byte & 0x07;
    } else {
      utf8_valid_ = false;
      continue;
    }
    pending_ = static_cast<std::uint8_t>(length_ - 1);
  }
}

Charset CharsetDetector::Decide(const CharsetRule& rule) const {
  if (rule.Choice == CharsetChoice::Cp437) return Charset::Cp437;
  if (rule.Choice == CharsetChoice::Utf8) return Charset::Utf8;
  // A character cut short by the end of the text is no valid UTF-8.
  if (utf8_valid_ && pending_ == 0 && multi_byte_) return Charset::Utf8;
  // Reached when the text is not proven UTF-8, so high bytes speak for CP437. Pure ASCII goes on
  // to its first line end, and without CR LF the locale decides.
  if (high_byte_) return Charset::Cp437;
  if (line_end_ == LineEnd::CrLf) return Charset::Cp437;
  return rule.Locale;
}

Charset DecideTextCharset(std::string_view bytes, const CharsetRule& rule) {
  CharsetDetector detector;
  detector.Feed(bytes);
  return detector.Decide(rule);
}

void FeedTextEnd(CharsetDetector& detector, std::string_view tail, bool from_start) {
  if (!from_start) {
    // The tail may begin inside a character, so its first, possibly partial line is dropped:
    // "ab\r\ncd" leaves "cd".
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
  // Stops before the first 0x1A byte; without one, find gives npos and the whole tail is fed.
  detector.Feed(tail.substr(0, tail.find('\x1A')));
}
