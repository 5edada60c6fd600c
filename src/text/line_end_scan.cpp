/*
 * Finds the first line end of a text that arrives in blocks, which must be fed in order. Between
 * calls it keeps the result, a CR still waiting for its next byte, and whether byte 26 was met.
 */
#include "text/line_end_scan.h"

#include <cstring>

std::size_t LineEndScan::Feed(std::string_view block) {
  if (ended_) return 0;
  const void* end_of_text = std::memchr(block.data(), kEndOfText, block.size());
  const std::size_t text = end_of_text != nullptr
                               ? static_cast<std::size_t>(static_cast<const char*>(end_of_text) - block.data())
                               : block.size();
  ended_ = end_of_text != nullptr;
  // An empty block leaves a waiting CR undecided; Found() reports it as lone meanwhile.
  if (found_ || text == 0) return text;
  const char* bytes = block.data();
  if (cr_last_) {
    cr_last_ = false;
    found_ = bytes[0] == '\n' ? LineEnd::CrLf : LineEnd::Cr;
    return text;
  }
  // Two searches of the bytes (a CR only before the first LF), each a memchr.
  const char* lf = static_cast<const char*>(std::memchr(bytes, '\n', text));
  // In "a\nb\r\n" this is 1, so the later CR is not searched for and LF wins.
  const std::size_t before_lf = lf != nullptr ? static_cast<std::size_t>(lf - bytes) : text;
  if (const char* cr = static_cast<const char*>(std::memchr(bytes, '\r', before_lf))) {
    const std::size_t after_cr = static_cast<std::size_t>(cr - bytes) + 1;
    if (after_cr < text) {
      found_ = bytes[after_cr] == '\n' ? LineEnd::CrLf : LineEnd::Cr;
    } else {
      cr_last_ = true;
    }
  } else if (lf != nullptr) {
    found_ = LineEnd::Lf;
  }
  return text;
}

std::optional<LineEnd> LineEndScan::Found() const {
  if (cr_last_) return LineEnd::Cr;
  return found_;
}
