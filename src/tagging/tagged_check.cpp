#include "tagging/tagged_check.h"

#include "platform/files.h"

bool IsMessageTagged(const ShortString<80>& message_path, ReadWatch* watch) {
  // Streamed in constant memory, a block at a time: a message may hold
  // millions of lines, and only the last non-empty one decides. The reader is
  // a temporary, so the file is closed before the strip opens it again.
  const bool tagged =
      TextFileReader(message_path.View(), "IsMessageTagged", watch).ReadLastNonEmptyLine().View().starts_with("... ");
  if (tagged) StripFinalLineEnd(message_path);
  return tagged;
}

void StripFinalLineEnd(const ShortString<80>& message_path) {
  // Opened for writing even when nothing is cut, so a read-only tagged
  // message is error 5 whether or not it ends in CR LF.
  ByteFile message(message_path.View(), "StripFinalLineEnd");
  std::int64_t size = message.Size();
  if (size >= 2) {
    char tail[2];
    message.ReadAt(size - 2, tail, 2);
    if (tail[0] == '\r' && tail[1] == '\n') message.Truncate(size - 2);
  }
  message.Close();
}
