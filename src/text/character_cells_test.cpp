/*
 * Checks the cell widths of single code points, then that switching the C library's locale leaves
 * them unchanged.
 */
#include "text/character_cells.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

TEST(CharacterCells, WideNarrowAndNeverShown) {
  struct Case {
    char32_t CodePoint;
    int Cells;
  };
  // The halfwidth ｱ and the fullwidth Ａ show that the width follows the code point, not the
  // script.
  const Case cases[] = {
      {U'A', 1},   {U'ä', 1},   {U'—', 1},   {U'☺', 1},   {U'\uFFFD', 1}, {U'中', 2}, {U'😀', 2},
      {U'ｱ', 1},   {U'Ａ', 2},  {0x07, 0},   {0x1B, 0},   {0x7F, 0},      {0x85, 0},  {0x9B, 0},  // C0, DEL, C1 (CSI)
      {0x202E, 0}, {0x2066, 0}, {0x200F, 0}, {0x061C, 0},  // bidirectional controls
      {0x200B, 0}, {0x200D, 0}, {0x0301, 0}, {0xFEFF, 0},  // of no width
      {0x0378, 0},                                         // unassigned
  };
  for (const Case& c : cases)
    EXPECT_EQ(CharacterCells(c.CodePoint), c.Cells) << std::hex << static_cast<unsigned>(c.CodePoint);
}

TEST(CharacterCells, TheSameInEveryLocale) {
  const char* before = std::setlocale(LC_CTYPE, nullptr);
  // A later setlocale() call may overwrite the string behind the pointer, so the name is copied
  // first.
  const std::string saved = before != nullptr ? before : "C";
  std::setlocale(LC_CTYPE, "C");
  // This one needs the Unicode width table; ä, below U+0300, is answered before any table is
  // asked.
  EXPECT_EQ(CharacterCells(U'中'), 2);
  EXPECT_EQ(CharacterCells(U'ä'), 1);
  std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
