// What every writer of a tagfile does before it changes a byte: finding the
// file a name finally stands for, taking its lock, making sure the name still
// leads to the file locked, and reading and copying ranges of it. The
// store of a new tagline (tagfile_store.h), the edits of one already there
// (tagline_edit.h) and the rewrite both make (tagfile_rewrite.h) share them.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "files/files.h"
#include "os/run_error.h"
#include "os/system_calls.h"

class ReadWatch;

// Turns `path` into the file it finally stands for, so that the link itself
// (and every other link to the same file) stays. A link in a world-writable
// sticky folder is followed only when it belongs to the user or to the
// folder's owner. 0, or the errno of the failure.
int FollowLinks(std::string& path);

// Takes the write lock on the whole tagfile open as `fd`, then makes sure
// that `target` still leads to it: the name may have been given to another
// file while this one waited. `info` then describes the locked file, its
// stamp (StampOf) as it is under the lock. False when the name leads
// elsewhere now. The lock is polled for until the deadline rather than
// waited for on a signal, which would disturb the terminal's handling of its
// own; between the polls `watch` may end the run (nothing is written yet). A
// file system that keeps no locks is written unlocked. A lock not had in
// time (EAGAIN) or another failure is `report`'s error of the open.
bool LockAsNamed(int fd, const std::string& target, std::chrono::steady_clock::time_point deadline, ReadWatch* watch,
                 const FileReport& report, struct stat& info);

// Copies the file's bytes from `from` to `to` (to its end when `to` is
// negative) into `out`, at its file position; errno is set for the failures.
// The kernel copies them where they keep their place within a page and the
// file system lets it, so the bytes before an insertion, already scanned, are
// not read through this process a second time.
enum class Copy { Done, ReadFailed, WriteFailed };
Copy CopyRange(int in, std::int64_t from, std::int64_t to, int out);

// The file's bytes from `offset` on, a block at a time, until `body` returns
// false or the file ends. False with errno set when a read fails.
template <typename Body>
bool ReadBlocks(int fd, std::int64_t offset, Body body) {
  std::unique_ptr<char[]> block(new char[kTextBlockSize]);
  for (;;) {
    std::size_t got = 0;
    if (!ReadFully(fd, block.get(), kTextBlockSize, offset, got)) return false;
    if (got == 0 || !body(std::string_view(block.get(), got))) return true;
    offset += static_cast<std::int64_t>(got);
  }
}
