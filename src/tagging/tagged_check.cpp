#include "tagging/tagged_check.h"

#include "files/files.h"

namespace {

// How many bytes the file's final line end takes: 2 for CR LF, 1 for LF or
// CR, 0 when it ends otherwise.
int FinalLineEndLength(ByteFile& message) {
  const std::int64_t size = message.Size();
  if (size < 1) return 0;
  char tail[2] = {0, 0};
  const std::size_t count = size >= 2 ? 2 : 1;
  message.ReadAt(size - static_cast<std::int64_t>(count), tail + 2 - count, count);
  if (tail[1] == '\n') return tail[0] == '\r' ? 2 : 1;
  return tail[1] == '\r' ? 1 : 0;
}

}  // namespace

bool IsMessageTagged(std::string_view message_path, ReadWatch* watch) {
  // Streamed in constant memory, a block at a time: a message may hold
  // millions of lines, and only the last non-empty one decides. The reader is
  // closed before the strip opens the file again.
  bool tagged = false;
  {
    TextFileReader message(message_path, "IsMessageTagged", watch);
    tagged = message.ReadLastNonEmptyLine().View().starts_with("... ");
    // ESC or Ctrl-C stopped the read: the level ends with the message untouched.
    if (message.Stopped()) return true;
  }
  if (tagged) StripFinalLineEnd(message_path);
  return tagged;
}

void StripFinalLineEnd(std::string_view message_path) {
  // Looked at through a read-only open first: a tagged message that has no
  // line end to lose is left alone, a read-only one included.
  {
    ByteFile message(message_path, "StripFinalLineEnd", ByteAccess::Read);
    if (FinalLineEndLength(message) == 0) return;
  }
  ByteFile message(message_path, "StripFinalLineEnd", ByteAccess::ReadWrite);
  if (const int length = FinalLineEndLength(message)) message.Truncate(message.Size() - length);
  message.Close();
}
