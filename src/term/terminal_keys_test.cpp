/*
 * Checks the terminfo bindings against real entries loaded by name, without opening a screen, and
 * the typed characters against a table of pairs.
 */
#include "term/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>

#include <string>
#include <vector>

namespace {

// An empty result means that the entry could not be loaded, or that it names no escape sequence
// for the listed keys.
std::vector<KeyBinding> BindingsOf(const char* type) {
  int status = 0;
  // With a status pointer setupterm() returns its error; with a null one it would print a message
  // and end the test program.
  if (setupterm(type, -1, &status) != OK) return {};
  std::vector<KeyBinding> bindings = TerminfoKeyBindings();
  // The strings of tigetstr() belong to this entry, so the bindings are collected before it is
  // freed.
  del_curterm(cur_term);
  return bindings;
}

// The first binding with the sequence decides, even if a later one has the wanted key.
bool Binds(const std::vector<KeyBinding>& bindings, const std::string& sequence, KeyPair key) {
  for (const KeyBinding& b : bindings)
    if (b.Sequence == sequence) return b.Key == key;
  return false;
}

}  // namespace

TEST(TerminalKeys, TerminfoNamesEachTerminalsOwnSequences) {
  const std::vector<KeyBinding> linux_console = BindingsOf("linux");
  if (linux_console.empty()) GTEST_SKIP() << "no terminfo entry for linux";
  EXPECT_TRUE(Binds(linux_console, "\033[[A", KeyPair{0, 59}));  // F1
  EXPECT_TRUE(Binds(linux_console, "\033[1~", KeyPair{0, 71}));  // Home
  EXPECT_TRUE(Binds(BindingsOf("vt100"), "\033OA", KeyPair{0, 72}));
  // F10 is 59 + 9 = 68.
  EXPECT_TRUE(Binds(BindingsOf("xterm-256color"), "\033[21~", KeyPair{0, 68}));
  // vt100 has a Backspace of ^H: a single character stays a typed one.
  for (const KeyBinding& b : BindingsOf("vt100")) EXPECT_EQ(b.Sequence[0], '\033') << b.Sequence;
}

TEST(TerminalKeys, TypedCharactersAreThemselvesBesideTheEditingKeys) {
  const struct {
    char32_t Ch;
    KeyPair Pair;
  } cases[] = {
      {U'\r', {13, 0}},
      {U'\n', {13, 0}},
      {127, {8, 0}},
      {8, {8, 0}},
      {0, {0, 3}},
      {U'\t', {9, 0}},
      {7, {7, 0}},
      {27, {27, 0}},
      {U'a', {97, 0}},
      {U'ä', {U'ä', 0}},
      {U'€', {U'€', 0}},
      {U'中', {U'中', 0}},
      {U'😀', {U'😀', 0}},
      // A pasted glyph is no Backspace, CR or ESC.
      {U'◘', {U'◘', 0}},
      {U'♪', {U'♪', 0}},
      {U'←', {U'←', 0}},
  };
  for (const auto& c : cases) {
    const auto pair = TypedKeyPair(c.Ch);
    ASSERT_TRUE(pair.has_value()) << static_cast<unsigned>(c.Ch);
    EXPECT_EQ(*pair, c.Pair) << static_cast<unsigned>(c.Ch);
  }
  // The first surrogate and the first value past the Unicode range.
  EXPECT_FALSE(TypedKeyPair(0xD800).has_value());
  EXPECT_FALSE(TypedKeyPair(0x110000).has_value());
}
