/*
 * Turns bytes into code points and back, one character per call and without keeping state.
 * Decoding takes the length from the lead byte, gathers six bits from each continuation byte and
 * then checks the finished value. A failure returns the default result, which is one byte long, so
 * a caller's loop still moves on.
 */
#include "text/utf8.h"

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::uint8_t Utf8SequenceLength(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

Utf8Decoded DecodeUtf8(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  const std::size_t length = Utf8SequenceLength(lead);
  if (length == 1) return {lead, 1, true};
  if (length == 0) return {};
  // The lead byte's own bits, and the least value of that length: anything
  // less is an overlong form.
  constexpr unsigned char kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
  constexpr char32_t kLowest[] = {0, 0, 0x80, 0x800, 0x10000};
  char32_t code_point = lead & kLeadBits[length];
  const char32_t lowest = kLowest[length];
  // pos is below the size, so the subtraction cannot wrap. The check must precede the loop, which
  // reads up to length - 1 bytes further.
  if (text.size() - pos < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[pos + i]);
    if (!IsContinuation(byte)) return {};
    // For E2 80 94 the value goes from 2 to 0x80 to 0x2014.
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  if (code_point < lowest || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return {};
  return {code_point, static_cast<std::uint8_t>(length), true};
}

Utf8Encoded EncodeUtf8(char32_t code_point) {
  // Replaced before the length is chosen, so U+FFFD goes out as its own three bytes.
  if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) code_point = kReplacementCharacter;
  Utf8Encoded out;
  auto put = [&out](unsigned value) { out.Bytes[out.Length++] = static_cast<char>(value); };
  if (code_point < 0x80) {
    put(code_point);
  } else if (code_point < 0x800) {
    put(0xC0 | (code_point >> 6));
    put(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    put(0xE0 | (code_point >> 12));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  } else {
    put(0xF0 | (code_point >> 18));
    put(0x80 | ((code_point >> 12) & 0x3F));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  }
  return out;
}
