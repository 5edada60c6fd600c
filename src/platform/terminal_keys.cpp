#include "platform/terminal_keys.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include <array>

#include "platform/cp437.h"

namespace {

// Sequences that terminals send for the PC keys besides the ones their
// terminfo entry names: many ignore the keypad mode that terminfo assumes
// (arrows as ESC [ A instead of ESC O A), and Home and End come in several
// dialects.
struct KeyAlias {
  const char* sequence;
  int key;
};
constexpr std::array<KeyAlias, 38> kKeyAliases{{
    {"\033[A", KEY_UP},     {"\033OA", KEY_UP},      {"\033[B", KEY_DOWN},    {"\033OB", KEY_DOWN},
    {"\033[C", KEY_RIGHT},  {"\033OC", KEY_RIGHT},   {"\033[D", KEY_LEFT},    {"\033OD", KEY_LEFT},
    {"\033[H", KEY_HOME},   {"\033OH", KEY_HOME},    {"\033[1~", KEY_HOME},   {"\033[7~", KEY_HOME},
    {"\033[F", KEY_END},    {"\033OF", KEY_END},     {"\033[4~", KEY_END},    {"\033[8~", KEY_END},
    {"\033[2~", KEY_IC},    {"\033[3~", KEY_DC},     {"\033[5~", KEY_PPAGE},  {"\033[6~", KEY_NPAGE},
    {"\033OP", KEY_F(1)},   {"\033OQ", KEY_F(2)},    {"\033OR", KEY_F(3)},    {"\033OS", KEY_F(4)},
    {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)},  {"\033[13~", KEY_F(3)},  {"\033[14~", KEY_F(4)},
    {"\033[15~", KEY_F(5)}, {"\033[17~", KEY_F(6)},  {"\033[18~", KEY_F(7)},  {"\033[19~", KEY_F(8)},
    {"\033[20~", KEY_F(9)}, {"\033[21~", KEY_F(10)}, {"\033[23~", KEY_F(11)}, {"\033[24~", KEY_F(12)},
    {"\033OM", KEY_ENTER},  {"\033[Z", KEY_BTAB},
}};

}  // namespace

void DefineKeyAliases() {
  for (const KeyAlias& alias : kKeyAliases) {
    if (key_defined(alias.sequence) == 0) define_key(alias.sequence, alias.key);
  }
}

std::optional<KeyPair> FunctionKeyPair(wint_t key) {
  auto scan = [](std::uint8_t code) { return KeyPair{0, code}; };
  switch (key) {
    case KEY_UP:
      return scan(Scan::Up);
    case KEY_DOWN:
      return scan(Scan::Down);
    case KEY_LEFT:
      return scan(Scan::Left);
    case KEY_RIGHT:
      return scan(Scan::Right);
    case KEY_HOME:
    case KEY_A1:
      return scan(Scan::Home);
    case KEY_END:
    case KEY_C1:
      return scan(Scan::End);
    case KEY_PPAGE:
    case KEY_A3:
      return scan(Scan::PgUp);
    case KEY_NPAGE:
    case KEY_C3:
      return scan(Scan::PgDn);
    case KEY_IC:
      return scan(Scan::Ins);
    case KEY_DC:
      return scan(Scan::Del);
    case KEY_F(11):
      return scan(Scan::F11);
    case KEY_F(12):
      return scan(Scan::F12);
    case KEY_ENTER:
      return KeyPair{13, 0};
    case KEY_BACKSPACE:
      return KeyPair{8, 0};
    default:
      break;
  }
  if (key >= static_cast<wint_t>(KEY_F(1)) && key <= static_cast<wint_t>(KEY_F(10))) {
    return scan(static_cast<std::uint8_t>(Scan::F1 + (key - KEY_F(1))));
  }
  return std::nullopt;  // a key the PC keyboard does not have
}

std::optional<KeyPair> TypedKeyPair(wint_t ch) {
  if (ch == '\r' || ch == '\n') return KeyPair{13, 0};
  if (ch == 127 || ch == 8) return KeyPair{8, 0};
  if (ch == 0) return KeyPair{0, 3};  // Ctrl-@, as the PC reports it
  if (ch < 32) return KeyPair{static_cast<std::uint8_t>(ch), 0};
  if (auto byte = Cp437FromUnicode(static_cast<char32_t>(ch))) {
    // The glyphs of bytes 8, 13 and 27 (◘ ♪ ←) would arrive as Backspace,
    // CR and ESC: a pasted arrow must not end a dialog or abort the list.
    if (*byte == 8 || *byte == 13 || *byte == 27) return std::nullopt;
    return KeyPair{*byte, 0};
  }
  return std::nullopt;  // CP437 has no such character: it cannot be typed
}
