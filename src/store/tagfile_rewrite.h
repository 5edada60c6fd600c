// The rewrite of a locked tagfile through the one atomic replace
// (file_replacement.h), for the store of a new tagline (tagfile_store.h) and
// the edit of one already there (tagline_edit.h): a new copy with some bytes
// replaced, the tagfile's attributes, owner, group and mode, renamed over the
// tagfile only if it is still as it was when its lock was had. Where that
// cannot be, the caller writes the tagfile in place under the same lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/file_replacement.h"
#include "os/run_error.h"

// The bytes [From, To) of the tagfile go; Inserted takes their place.
struct TagfileSplice {
  std::int64_t From = 0, To = 0;
  std::string_view Inserted;
};

// Whether the caller's in-place write can take a disk too full for a whole
// new copy: it can where it keeps every byte when its write fails, or where
// the file does not grow.
enum class FullDisk { InPlace, Fails };

enum class Rewrite {
  Done,
  InPlaceInstead,  // no new file could stand beside the tagfile, keep its owner or group, or be put over it
  FileChanged,     // the tagfile changed or lost its name during the copy: nothing was changed
};

// Rewrites the tagfile open as `fd` (locked; the file `target` stands for,
// as `stamp` says it was under the lock) with `splice` made. A failure that
// no in-place write mends is `report`'s file error, with the tagfile as it was.
Rewrite RewriteTagfile(int fd, const std::string& target, const FileStamp& stamp, const TagfileSplice& splice,
                       FullDisk full_disk, const FileReport& report);
