#include "text/printable.h"

#include "text/utf8.h"

namespace {

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F); }

// The characters that print nothing and yet change what is shown: the C1
// controls, the bidi embeddings, overrides, isolates and marks, and the
// zero-width characters and joiners.
bool IsInvisibleControl(char32_t c) {
  return c <= 0x9F || c == 0x061C || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Decoded decoded = DecodeUtf8(text, i);
    if (decoded.Valid && decoded.Length > 1) {
      shown += IsInvisibleControl(decoded.CodePoint) ? std::string_view("?") : text.substr(i, decoded.Length);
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
