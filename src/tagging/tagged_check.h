#pragma once

#include "base/short_string.h"

// True when the message's last non-empty line begins with "... "; a tagged
// message then loses one final CR LF.
bool IsMessageTagged(const ShortString<80>& message_path);
// Removes the file's last two bytes when they are CR LF.
void StripFinalLineEnd(const ShortString<80>& message_path);
