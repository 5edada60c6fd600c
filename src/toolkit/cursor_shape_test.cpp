/*
 * Checks the cursor shape word bit for bit, on colour and monochrome backends. The operations
 * read, mask and store one word in the console's screen, so a result depends on the word before
 * it; the tests therefore set a known word or apply operations in a chosen order, then read the
 * word back.
 */
#include "toolkit/cursor_shape.h"

#include <gtest/gtest.h>

#include "support/scripted_backend.h"

namespace {

// Runs one operation on a fresh console. The start word replaces the initial 0x8607, so the result
// depends only on the arguments.
std::uint16_t Shape(bool monochrome, std::uint16_t start, void (*operation)(Console&)) {
  ScriptedBackend backend({}, 25, monochrome);
  Console console(backend);
  SetCursorShape(console, start);
  operation(console);
  return GetCursorShape(console);
}

// Bit 15 marks the terminal's own shape, which show and hide keep and the
// insert and overwrite shapes replace.
TEST(CursorShape, StartsAsTheTerminalsOwnVisibleCursor) {
  ScriptedBackend backend;
  Console console(backend);
  EXPECT_EQ(GetCursorShape(console), 0x8607);
  EXPECT_FALSE(IsMonochrome(console));
}

TEST(CursorShape, IsMonochromeAsksTheBackend) {
  ScriptedBackend backend({}, 25, true);
  Console console(backend);
  EXPECT_TRUE(IsMonochrome(console));
}

TEST(CursorShape, ReadyShapesBitForBit) {
  struct Case {
    const char* Name;
    void (*Operation)(Console&);
    bool Monochrome;
    std::uint16_t Before, After;
  };
  // Starting from 0xFFFF shows which bits survive: hide gives (0xFFFF & 0x9FFF) | 0x2000 = 0xBFFF,
  // colour insert (0xFFFF & 0x6000) | 0x0607 = 0x6607. Show also clears bit 14, which hide never
  // sets.
  const Case cases[] = {
      // Show and hide change bits 13 and 14 only.
      {"show", CursorShow, false, 0x2607, 0x0607},
      {"show", CursorShow, false, 0xFFFF, 0x9FFF},
      {"show", CursorShow, false, 0x4607, 0x0607},
      {"hide", CursorHide, false, 0x0607, 0x2607},
      {"hide", CursorHide, false, 0xFFFF, 0xBFFF},
      {"hide", CursorHide, false, 0x0000, 0x2000},
      // Insert and overwrite keep only bits 13 and 14, clearing bit 15 too.
      {"insert", CursorInsert, false, 0x0007, 0x0607},
      {"insert", CursorInsert, true, 0x0007, 0x0C0D},
      {"insert", CursorInsert, false, 0xFFFF, 0x6607},
      {"insert", CursorInsert, true, 0xFFFF, 0x6C0D},
      {"insert", CursorInsert, false, 0x8000, 0x0607},
      {"overwrite", CursorOverwrite, false, 0x0607, 0x0007},
      {"overwrite", CursorOverwrite, true, 0x0C0D, 0x000D},
      {"overwrite", CursorOverwrite, false, 0xFFFF, 0x6007},
      {"overwrite", CursorOverwrite, true, 0x9F1F, 0x000D},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shape(c.Monochrome, c.Before, c.Operation), c.After)
        << c.Name << (c.Monochrome ? " mono " : " colour ") << std::hex << c.Before;
  }
}

TEST(CursorShape, ModifyCursorShapeMasksThenSets) {
  ScriptedBackend backend;
  Console console(backend);
  SetCursorShape(console, 0x1234);
  // 0x1234 & 0x0F0F = 0x0204, then | 0x8001 = 0x8205. The bits are set after masking, so they may
  // lie outside the mask, as bit 15 does here.
  ModifyCursorShape(console, 0x0F0F, 0x8001);
  EXPECT_EQ(GetCursorShape(console), 0x8205);
}

TEST(CursorShape, ModeShapesLeaveAHiddenCursorHidden) {
  for (bool monochrome : {false, true}) {
    ScriptedBackend backend({}, 25, monochrome);
    Console console(backend);
    // Hiding turns 0x8607 into 0xA607; the colour insert shape then keeps only 0x2000 of it and
    // gives 0x2607.
    CursorHide(console);
    CursorInsert(console);
    EXPECT_EQ(GetCursorShape(console), monochrome ? 0x2C0D : 0x2607);
    CursorOverwrite(console);
    EXPECT_EQ(GetCursorShape(console), monochrome ? 0x200D : 0x2007);
    CursorShow(console);  // shown with the new scan lines
    EXPECT_EQ(GetCursorShape(console), monochrome ? 0x000D : 0x0007);
  }
}

TEST(CursorShape, HideThenShowGivesBackTheScanLines) {
  ScriptedBackend backend;
  Console console(backend);
  SetCursorShape(console, 0x0B0C);
  CursorHide(console);
  EXPECT_EQ(GetCursorShape(console), 0x2B0C);
  CursorShow(console);
  EXPECT_EQ(GetCursorShape(console), 0x0B0C);
}

TEST(CursorShape, SavedWordRestoresVisibilityAndScanLines) {
  ScriptedBackend backend;
  Console console(backend);
  SetCursorShape(console, 0x2C0D);  // hidden, monochrome underline
  const std::uint16_t saved = GetCursorShape(console);
  CursorShow(console);
  CursorOverwrite(console);
  EXPECT_EQ(GetCursorShape(console), 0x0007);
  // Only storing the whole word brings back both parts, because CursorOverwrite has replaced the
  // scan lines. The monochrome lines are stored as given, although this backend is a colour one.
  SetCursorShape(console, saved);
  EXPECT_EQ(GetCursorShape(console), 0x2C0D);
}

}  // namespace
