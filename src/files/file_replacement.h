// A file given new content whole: the content goes into a temporary file
// beside it, is synced, and is renamed over the old name, so that a reader
// sees the old file or the new one and a run stopped at any moment leaves
// no half-written file.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

// The name of the temporary file that replacing `file_name` (a bare name
// without folder) makes beside it, for the given distinct `number`; and
// whether a name in the file's folder is one of these. A dot-file, so a
// directory search never offers it.
std::string StoreTempName(std::string_view file_name, std::uint64_t number);
bool IsStoreTempName(std::string_view file_name, std::string_view candidate);

// The folder part of `path` with its final '/', and the folder to open for
// it ("." for a bare name).
std::size_t FolderLength(const std::string& path);
std::string FolderOf(const std::string& path);

// Removes the temporary files of replacements of `target` that were killed
// before they ended: those last changed before `changed_before` (seconds
// since the epoch), or all of them with kEveryTempFile, for a caller that
// holds a lock no other replacement of `target` goes without. A temporary
// file that is live all the same makes its rename fail, and its writer
// starts again or gives up as it would on any failure.
inline constexpr time_t kEveryTempFile = std::numeric_limits<time_t>::max();
void RemoveTempFilesOf(const std::string& target, time_t changed_before);

// A temporary file beside a target: removed again unless Keep() is called
// once it has taken the target's place, so no failure leaves it behind.
struct TempFile {
  TempFile() = default;
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  void Keep() { Path.clear(); }
  int Fd = -1;
  std::string Path;
};

// A new file beside `target` under a name no other writer is using; its
// descriptor, or -1 with errno set.
int CreateTempBeside(const std::string& target, mode_t mode, std::string& temp_path);

// Makes a rename into the folder of `target` durable. The new content is
// already safe by then, so a folder that cannot be synced is no failure.
void SyncFolder(const std::string& target);

// Gives `target` the content `content` and the mode `mode` through a
// temporary file renamed over it; a link at `target` is replaced, not
// followed. False with errno set when that failed, with `target` as it was.
// Temporary files of `target` older than a minute, left by a writer that was
// killed, are removed: no write takes that long.
bool ReplaceFileWhole(const std::string& target, std::string_view content, mode_t mode);
