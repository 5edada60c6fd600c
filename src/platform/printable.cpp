#include "platform/printable.h"

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the UTF-8 character that starts at `i`, 0 when none does.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k)
    if (!IsContinuation(static_cast<unsigned char>(text[i + k]))) return 0;
  return length;
}

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F); }

}  // namespace

std::string Printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (const std::size_t length = Utf8Length(text, i)) {
      // U+0080..U+009F, the C1 controls, are C2 80..C2 9F in UTF-8.
      const bool c1 = byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
      shown += c1 ? std::string_view("?") : text.substr(i, length);
      i += length;
      continue;
    }
    // A byte of no UTF-8 character: a C1 control as one byte is acted on by
    // an 8-bit terminal, anything else above 127 is shown by the terminal as
    // it can.
    shown += IsControl(byte) ? '?' : static_cast<char>(byte);
    ++i;
  }
  return shown;
}
