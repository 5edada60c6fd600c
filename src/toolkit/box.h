#pragma once

#include <string_view>

#include "toolkit/console.h"

// A frame of line characters in CurrentAttr (style 1 single, 2 double), with
// TopText and BottomText centred in the borders; the inside is left alone and
// the cursor is put back where it was.
void DrawBox(Console& console, int x, int y, int width, int height, int style,
             std::string_view top_text, std::string_view bottom_text);
