#include "text/printable.h"

#include "text/utf8.h"

namespace {

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F); }

}  // namespace

std::string Printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Decoded decoded = DecodeUtf8(text, i);
    if (decoded.Valid && decoded.Length > 1) {
      // U+0080..U+009F are the C1 controls, written in two bytes.
      shown += decoded.CodePoint <= 0x9F ? std::string_view("?") : text.substr(i, decoded.Length);
      i += decoded.Length;
      continue;
    }
    // A byte of no UTF-8 character (an overlong form or a surrogate among
    // them, which a terminal may still act on): a C1 control as one byte is
    // acted on by an 8-bit terminal, anything else above 127 is shown by the
    // terminal as it can.
    const auto byte = static_cast<unsigned char>(text[i]);
    shown += IsControl(byte) ? '?' : static_cast<char>(byte);
    ++i;
  }
  return shown;
}
