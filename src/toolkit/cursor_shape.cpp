#include "toolkit/cursor_shape.h"

namespace {

// Masks that keep part of the current word.
constexpr std::uint16_t kKeepAllButVisibility = 0x9FFF;  // clears bits 13 and 14
constexpr std::uint16_t kKeepOnlyVisibility = 0x6000;    // keeps bits 13 and 14

constexpr std::uint16_t kHiddenBit = 0x2000;

// Scan lines (start in bits 8-12, end in the low byte) of a cell with lines
// 0..13 on a monochrome adapter and 0..7 on a colour one: insert mode uses
// the two bottom lines, overwrite mode the whole cell.
constexpr std::uint16_t kMonochromeInsert = 0x0C0D;
constexpr std::uint16_t kColourInsert = 0x0607;
constexpr std::uint16_t kMonochromeOverwrite = 0x000D;
constexpr std::uint16_t kColourOverwrite = 0x0007;

}  // namespace

bool IsMonochrome(const Console& console) { return console.Backend->IsMonochrome(); }

std::uint16_t GetCursorShape(const Console& console) { return console.Screen.CursorShape; }

void SetCursorShape(Console& console, std::uint16_t shape) { console.Screen.CursorShape = shape; }

void ModifyCursorShape(Console& console, std::uint16_t mask, std::uint16_t bits) {
  SetCursorShape(console, static_cast<std::uint16_t>((GetCursorShape(console) & mask) | bits));
}

void CursorShow(Console& console) { ModifyCursorShape(console, kKeepAllButVisibility, 0); }

void CursorHide(Console& console) { ModifyCursorShape(console, kKeepAllButVisibility, kHiddenBit); }

void CursorInsert(Console& console) {
  ModifyCursorShape(console, kKeepOnlyVisibility, IsMonochrome(console) ? kMonochromeInsert : kColourInsert);
}

void CursorOverwrite(Console& console) {
  ModifyCursorShape(console, kKeepOnlyVisibility, IsMonochrome(console) ? kMonochromeOverwrite : kColourOverwrite);
}
