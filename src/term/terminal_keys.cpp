/*
 * Turns what a terminal sends into PC key pairs, by way of two tables and one function. The first
 * table holds terminfo capability names, which are looked up in the current entry and give a
 * binding only where that entry has an escape sequence for them. The second holds fixed sequences
 * and is copied out whole, whatever the entry says, so both lists may name the same sequence.
 * Single characters take a separate path that works on code points and needs neither table.
 */
#include "term/terminal_keys.h"

#include <curses.h>

#include <array>
#include <string_view>

namespace {

// Character 0 marks a key that types nothing, and the scan code alone tells such keys apart: Up is
// {0, 72}.
constexpr KeyPair Extended(std::uint8_t scan) { return KeyPair{0, scan}; }
// The cast to an unsigned byte comes first, so that a negative char could not be sign-extended
// into a huge code.
constexpr KeyPair Typed(char ch) { return KeyPair{static_cast<std::uint8_t>(ch), 0}; }

struct NamedKey {
  const char* Capability;  // terminfo name
  KeyPair Key;
};
// F1 to F10 have consecutive scan codes, so F5 is F1 + 4, that is 59 + 4 = 63; F11 and F12 have
// constants of their own. Several capabilities may lead to one key, as khome and ka1 do. Keep the
// array size equal to the number of rows: a larger size would leave rows with a null name.
constexpr std::array<NamedKey, 27> kTerminfoKeys{{
    {"kcuu1", Extended(Scan::Up)},    {"kcud1", Extended(Scan::Down)}, {"kcub1", Extended(Scan::Left)},
    {"kcuf1", Extended(Scan::Right)}, {"khome", Extended(Scan::Home)}, {"kend", Extended(Scan::End)},
    {"kpp", Extended(Scan::PgUp)},    {"knp", Extended(Scan::PgDn)},   {"kich1", Extended(Scan::Ins)},
    {"kdch1", Extended(Scan::Del)},   {"ka1", Extended(Scan::Home)},   {"kc1", Extended(Scan::End)},
    {"ka3", Extended(Scan::PgUp)},    {"kc3", Extended(Scan::PgDn)},   {"kent", Typed('\r')},
    {"kf1", Extended(Scan::F1)},      {"kf2", Extended(Scan::F1 + 1)}, {"kf3", Extended(Scan::F1 + 2)},
    {"kf4", Extended(Scan::F1 + 3)},  {"kf5", Extended(Scan::F1 + 4)}, {"kf6", Extended(Scan::F1 + 5)},
    {"kf7", Extended(Scan::F1 + 6)},  {"kf8", Extended(Scan::F1 + 7)}, {"kf9", Extended(Scan::F1 + 8)},
    {"kf10", Extended(Scan::F10)},    {"kf11", Extended(Scan::F11)},   {"kf12", Extended(Scan::F12)},
}};

struct CommonKey {
  std::string_view Sequence;
  KeyPair Key;
};
// As above, the size must match the rows, or the surplus ones become empty sequences.
constexpr std::array<CommonKey, 57> kCommonKeys{{
    // Cursor keys, normal (ESC [) and application (ESC O) mode.
    {"\033[A", Extended(Scan::Up)},
    {"\033OA", Extended(Scan::Up)},
    {"\033[B", Extended(Scan::Down)},
    {"\033OB", Extended(Scan::Down)},
    {"\033[C", Extended(Scan::Right)},
    {"\033OC", Extended(Scan::Right)},
    {"\033[D", Extended(Scan::Left)},
    {"\033OD", Extended(Scan::Left)},
    // Home and End: xterm, the VT220 and rxvt.
    {"\033[H", Extended(Scan::Home)},
    {"\033OH", Extended(Scan::Home)},
    {"\033[1~", Extended(Scan::Home)},
    {"\033[7~", Extended(Scan::Home)},
    {"\033[F", Extended(Scan::End)},
    {"\033OF", Extended(Scan::End)},
    {"\033[4~", Extended(Scan::End)},
    {"\033[8~", Extended(Scan::End)},
    // The editing keys.
    {"\033[2~", Extended(Scan::Ins)},
    {"\033[3~", Extended(Scan::Del)},
    {"\033[5~", Extended(Scan::PgUp)},
    {"\033[6~", Extended(Scan::PgDn)},
    // Function keys: xterm's F1-F4, the VT220's F1-F12, the Linux console's F1-F5.
    {"\033OP", Extended(Scan::F1)},
    {"\033OQ", Extended(Scan::F1 + 1)},
    {"\033OR", Extended(Scan::F1 + 2)},
    {"\033OS", Extended(Scan::F1 + 3)},
    {"\033[11~", Extended(Scan::F1)},
    {"\033[12~", Extended(Scan::F1 + 1)},
    {"\033[13~", Extended(Scan::F1 + 2)},
    {"\033[14~", Extended(Scan::F1 + 3)},
    {"\033[15~", Extended(Scan::F1 + 4)},
    {"\033[17~", Extended(Scan::F1 + 5)},
    {"\033[18~", Extended(Scan::F1 + 6)},
    {"\033[19~", Extended(Scan::F1 + 7)},
    {"\033[20~", Extended(Scan::F1 + 8)},
    {"\033[21~", Extended(Scan::F10)},
    {"\033[23~", Extended(Scan::F11)},
    {"\033[24~", Extended(Scan::F12)},
    {"\033[[A", Extended(Scan::F1)},
    {"\033[[B", Extended(Scan::F1 + 1)},
    {"\033[[C", Extended(Scan::F1 + 2)},
    {"\033[[D", Extended(Scan::F1 + 3)},
    {"\033[[E", Extended(Scan::F1 + 4)},
    // The numeric keypad in application mode, which the full screen turns on.
    {"\033OM", Typed('\r')},
    {"\033Oj", Typed('*')},
    {"\033Ok", Typed('+')},
    {"\033Om", Typed('-')},
    {"\033On", Typed('.')},
    {"\033Oo", Typed('/')},
    {"\033Op", Typed('0')},
    {"\033Oq", Typed('1')},
    {"\033Or", Typed('2')},
    {"\033Os", Typed('3')},
    {"\033Ot", Typed('4')},
    {"\033Ou", Typed('5')},
    {"\033Ov", Typed('6')},
    {"\033Ow", Typed('7')},
    {"\033Ox", Typed('8')},
    {"\033Oy", Typed('9')},
}};

}  // namespace

std::vector<KeyBinding> TerminfoKeyBindings() {
  std::vector<KeyBinding> bindings;
  for (const NamedKey& named : kTerminfoKeys) {
    // This reads the entry that cur_term points to, so a terminal must have been set up before the
    // call.
    const char* sequence = tigetstr(named.Capability);
    // tigetstr() gives null for a capability the entry lacks and -1 for a name that is no string
    // capability; neither may be dereferenced.
    if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1)) continue;
    // A key that is one control character (^H for Left) would take that
    // character from the line editor; only escape sequences count.
    if (sequence[0] != '\033' || sequence[1] == '\0') continue;
    bindings.push_back({sequence, named.Key});
  }
  return bindings;
}

std::vector<KeyBinding> CommonKeyBindings() {
  std::vector<KeyBinding> bindings;
  for (const CommonKey& common : kCommonKeys) bindings.push_back({std::string(common.Sequence), common.Key});
  return bindings;
}

// The result is empty only for code points that are no character; zero still gives a pair.
std::optional<KeyPair> TypedKeyPair(char32_t ch) {
  // Enter gives the same pair whether or not the terminal driver turns CR into LF.
  if (ch == '\r' || ch == '\n') return KeyPair{13, 0};
  if (ch == 127 || ch == 8) return KeyPair{8, 0};
  // Without the scan code this would be {0, 0}, which names neither a character nor an extended
  // key.
  if (ch == 0) return KeyPair{0, 3};  // Ctrl-@, as the PC reports it
  // Both ends of the surrogate range are included: U+D7FF and U+E000 still pass.
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
  // A glyph stays itself: a pasted ◘ ♪ ← is no Backspace, CR or ESC.
  return KeyPair{ch, 0};
}
