#pragma once

#include <string_view>

#include "base/charset.h"
#include "toolkit/console.h"

// A frame of line characters in CurrentAttr (style 1 single, 2 double), with
// TopText and BottomText centred in the borders; the inside is left alone and
// the cursor is put back where it was. A text longer than the border is not
// cut: it starts left of x and runs past the right corner; only cells that
// would fall left of column 1 are dropped. The texts are written as glyphs.
void DrawBox(Console& console, int x, int y, int width, int height, int style, std::string_view top_text,
             std::string_view bottom_text, Charset text_set = Charset::Cp437);
