// The cursor shape word (low byte end scan line, bits 8-12 start scan line,
// bit 13 hidden) and the four ready shapes.
#pragma once

#include <cstdint>

#include "toolkit/console.h"

bool IsMonochrome(const Console& console);
std::uint16_t GetCursorShape(const Console& console);
void SetCursorShape(Console& console, std::uint16_t shape);
void ModifyCursorShape(Console& console, std::uint16_t mask, std::uint16_t bits);
void CursorShow(Console& console);
void CursorHide(Console& console);
void CursorInsert(Console& console);
void CursorOverwrite(Console& console);
