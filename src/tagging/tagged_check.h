#pragma once

#include "base/short_string.h"

class ReadWatch;

// True when the message's last non-empty line begins with "... "; a tagged
// message then loses one final CR LF. `watch` can stop the read of a huge
// message (see TextFileReader).
bool IsMessageTagged(const ShortString<80>& message_path, ReadWatch* watch = nullptr);
// Removes the file's last two bytes when they are CR LF.
void StripFinalLineEnd(const ShortString<80>& message_path);
