// Compiled by CTest, not linked: a message line text must fit the row. With
// TOO_LONG the text is one character wider than the row and must not compile.
#include "browser/message_line.h"

#ifdef TOO_LONG
constexpr MessageText kText = "<--------------------------------------------------------------------->";
#else
constexpr MessageText kText = "<-------------------------------------------------------------------->";
#endif
constexpr ErrorText kError = "Can't find this tagfile";

static_assert(kText.View().size() == kListWidth);
static_assert(kError.View().size() == 23);
