/*
 * Checks the two ways input becomes a PC key pair: FunctionKeyPair for curses key codes and
 * TypedKeyPair for characters. Each test walks a table of expected pairs, then asserts that input
 * with no PC counterpart gives no value. The first number of a pair is the character byte and the
 * second the scan code, so extended keys carry 0 first.
 */
#include "platform/terminal_keys.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <gtest/gtest.h>

// F1 to F10 are computed from one base, so F10 is 59 + 9 = 68; F11 and F12 do not continue that
// row and need cases of their own.
TEST(TerminalKeys, FunctionKeysGiveTheirPcScanCodes) {
  const struct {
    int key;
    KeyPair pair;
  } cases[] = {
      {KEY_HOME, {0, 71}},      {KEY_UP, {0, 72}},     {KEY_PPAGE, {0, 73}}, {KEY_LEFT, {0, 75}},
      {KEY_RIGHT, {0, 77}},     {KEY_END, {0, 79}},    {KEY_DOWN, {0, 80}},  {KEY_NPAGE, {0, 81}},
      {KEY_IC, {0, 82}},        {KEY_DC, {0, 83}},     {KEY_F(1), {0, 59}},  {KEY_F(10), {0, 68}},
      {KEY_F(11), {0, 133}},    {KEY_F(12), {0, 134}}, {KEY_A1, {0, 71}},    {KEY_C3, {0, 81}},
      {KEY_ENTER, {13, 0}},     {KEY_BACKSPACE, {8, 0}},
  };
  for (const auto& c : cases) {
    const auto pair = FunctionKeyPair(static_cast<wint_t>(c.key));
    ASSERT_TRUE(pair.has_value()) << c.key;
    EXPECT_EQ(*pair, c.pair) << c.key;
  }
  // Keys the PC keyboard lacks are dropped rather than read as something else.
  EXPECT_FALSE(FunctionKeyPair(KEY_SR).has_value());
  EXPECT_FALSE(FunctionKeyPair(KEY_F(13)).has_value());
}

TEST(TerminalKeys, TypedCharactersBecomeCp437Bytes) {
  const struct {
    wint_t ch;
    KeyPair pair;
  } cases[] = {
      {L'\r', {13, 0}}, {L'\n', {13, 0}},  {127, {8, 0}},     {8, {8, 0}},       {0, {0, 3}},
      {L'\t', {9, 0}},  {7, {7, 0}},       {27, {27, 0}},     {L'a', {97, 0}},   {L'~', {126, 0}},
      {L'ä', {132, 0}}, {L'Ä', {142, 0}},  {L'ü', {129, 0}},  {L'ß', {225, 0}},  {L'═', {205, 0}},
  };
  for (const auto& c : cases) {
    const auto pair = TypedKeyPair(c.ch);
    ASSERT_TRUE(pair.has_value()) << c.ch;
    EXPECT_EQ(*pair, c.pair) << c.ch;
  }
  EXPECT_FALSE(TypedKeyPair(L'€').has_value());
  // Glyphs whose bytes are the Backspace, CR and ESC keys cannot be typed.
  EXPECT_FALSE(TypedKeyPair(L'◘').has_value());
  EXPECT_FALSE(TypedKeyPair(L'♪').has_value());
  EXPECT_FALSE(TypedKeyPair(L'←').has_value());
  // Ctrl-A gives this same pair: of the control bytes' glyphs, only those of 8, 13 and 27 are held
  // back.
  EXPECT_EQ(TypedKeyPair(L'☺'), (KeyPair{1, 0}));
  EXPECT_FALSE(TypedKeyPair(0x4E2D).has_value());
}
