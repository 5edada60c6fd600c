#pragma once

#include <string_view>

class ReadWatch;

// True when the message's last non-empty line begins with "... "; a tagged
// message then loses one line end (CR LF, LF or CR) from its very end.
// `watch` can stop the read of a huge message (see TextFileReader): then it is
// taken for tagged and left as it is, so that the level writes nothing.
bool IsMessageTagged(std::string_view message_path, ReadWatch* watch = nullptr);
// Removes one CR LF, LF or CR from the very end of the file. The file is
// opened for writing only when there is one to remove.
void StripFinalLineEnd(std::string_view message_path);
