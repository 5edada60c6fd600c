// Whether the editor of --edit changed the message. A reader takes a message
// its editor left alone (vim's :q!) for one to throw away ("Aborted
// unmodified message"); tagging it would keep the user from cancelling.
#pragma once

#include <ctime>
#include <optional>
#include <string>

struct FileSnapshot {
  bool Exists = false;
  long long Size = 0;
  timespec Modified{};
  std::optional<std::string> Bytes;  // none when unread: too large, or not readable
};

// The file as it is now; a file that cannot be looked at counts as missing.
FileSnapshot TakeSnapshot(const std::string& path);

// True when the file's bytes or its modification time are not those of
// `before`, as readers themselves judge.
bool ChangedSince(const FileSnapshot& before, const std::string& path);
