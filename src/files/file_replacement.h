// A file given new content whole, atomically: the content goes into a
// temporary file beside it, which takes the old file's extended attributes
// (its POSIX ACL among them), owner, group and mode, is synced, and is
// renamed over the old name; the folder is synced after. A reader sees the
// old file or the new one, and a run stopped at any moment leaves no
// half-written file. For the files that must be rewritten: a tagfile whose
// new line goes before a byte 26, the recent-taglines file, a tagfile made
// new. A line that goes at the end of a file is appended instead (see
// tagfile_store.h), which keeps everything by construction.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "os/descriptor.h"

// The name of the temporary file that replacing `file_name` (a bare name
// without folder) makes beside it, for the given distinct `number`; and
// whether a name in the file's folder is one of these. A dot-file, so a
// directory search never offers it.
std::string StoreTempName(std::string_view file_name, std::uint64_t number);
bool IsStoreTempName(std::string_view file_name, std::string_view candidate);

// The folder to open for `path`: its folder part (FolderPartLength), or "."
// for a bare name.
std::string FolderOf(const std::string& path);

// What says that a file is the same, unchanged: the size, modification and
// change time of its open descriptor, and the device and inode its name
// leads to. An editor that saves in place changes the first three, one that
// saves by rename the last two.
struct FileStamp {
  std::int64_t Size = 0;
  timespec Modified{}, Changed{};
  dev_t Device = 0;
  ino_t Inode = 0;
  bool operator==(const FileStamp& other) const;
};
// The stamp of a file that `info` describes, taken from its open descriptor.
FileStamp StampOf(const struct stat& info);
// False with errno set when the file cannot be looked at.
bool TakeStamp(int fd, const std::string& path, FileStamp& stamp);

enum class ReplaceMode {
  Replace,     // the new file takes the place of whatever has the name
  CreateOnly,  // only where nothing has the name; a hard link stands in where the no-replace rename is missing
};
// Which temporary files of the target, left by a writer that was killed,
// are removed before the new one is made.
enum class StaleTemps {
  OlderThanAMinute,  // no write takes that long: for a writer without a lock
  All,               // for a caller that holds a lock no other writer of the target goes without
};

// Removes the temporary files of `target` that writers killed before they
// ended left behind; ReplaceFile does it first. A temporary file that is live
// all the same makes its rename fail, and its writer starts again or gives
// up as it would on any failure.
void RemoveTempFilesOf(const std::string& target, StaleTemps stale);

struct ReplaceOptions {
  ReplaceMode Mode = ReplaceMode::Replace;
  StaleTemps Stale = StaleTemps::OlderThanAMinute;
  // The file replaced, open: the new file takes its extended attributes,
  // owner, group and mode. -1 for none: the new file is made with NewMode,
  // shaped by the umask (and a folder's default ACL) as any new file.
  int Original = -1;
  mode_t NewMode = 0600;
  // When given, the replacement is given up as Changed if the original's
  // stamp is no longer this one just before the rename.
  const FileStamp* Unchanged = nullptr;
};

// How writing the content went; errno is set for the failures.
enum class Content { Written, ReadFailed, WriteFailed };

enum class Replaced {
  Done,
  Changed,        // the original changed or lost its name meanwhile: nothing was changed, start again
  Exists,         // CreateOnly: something has the name now
  NoNewFile,      // no temporary file could be made beside the target (errno)
  OwnerNotKept,   // the new file could not be given the original's owner and group
  AttributeLost,  // an extended attribute could not be copied (errno)
  ReadFailed,     // from the content writer (errno)
  WriteFailed,    // writing, syncing or closing the new file (errno)
  RenameRefused,  // the folder took the new file but not its rename over the old one (errno)
};

// Replaces `target` (a link at `target` is replaced, not followed) with what
// `write_content` writes into the descriptor it is given. Anything but Done
// leaves `target` as it was and no temporary file behind.
Replaced ReplaceFile(const std::string& target, const ReplaceOptions& options,
                     const std::function<Content(int fd)>& write_content);
