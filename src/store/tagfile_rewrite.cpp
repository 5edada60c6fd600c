#include "store/tagfile_rewrite.h"

#include <cerrno>

#include "os/run_error.h"
#include "os/system_calls.h"
#include "store/tagfile_access.h"

namespace {

// Where no new file can stand beside the tagfile, it is written in place.
bool FolderRefusesNewFile(int errno_value) {
  return errno_value == EACCES || errno_value == EPERM || errno_value == EROFS || errno_value == ENOSPC ||
         errno_value == EDQUOT;
}

}  // namespace

Rewrite RewriteTagfile(int fd, const std::string& target, const FileStamp& stamp, const TagfileSplice& splice,
                       FullDisk full_disk, const FileReport& report) {
  ReplaceOptions options;
  // Under the tagfile's lock no live store of it has a temporary file.
  options.Stale = StaleTemps::All;
  options.Original = fd;
  options.Unchanged = &stamp;
  const Replaced replaced = ReplaceFile(target, options, [&](int out) {
    Copy copy = CopyRange(fd, 0, splice.From, out);
    if (copy == Copy::Done)
      copy = WriteAll(out, splice.Inserted) ? CopyRange(fd, splice.To, -1, out) : Copy::WriteFailed;
    if (copy == Copy::ReadFailed) return Content::ReadFailed;
    return copy == Copy::Done ? Content::Written : Content::WriteFailed;
  });
  switch (replaced) {
    case Replaced::Done:
      return Rewrite::Done;
    // A replacement over the name (not CreateOnly) finds nothing else there
    // but a changed file.
    case Replaced::Changed:
    case Replaced::Exists:
      return Rewrite::FileChanged;
    case Replaced::OwnerNotKept:
    case Replaced::RenameRefused:
      return Rewrite::InPlaceInstead;
    case Replaced::NoNewFile:
      if (FolderRefusesNewFile(errno)) return Rewrite::InPlaceInstead;
      report.Fail(errno, FileStep::Open);
    // A copy without the tagfile's ACL or attributes would take rights from
    // someone or give them: nothing is changed.
    case Replaced::AttributeLost:
      report.Fail(EPERM, FileStep::Open);
    case Replaced::ReadFailed:
      report.Fail(errno, FileStep::Read);
    case Replaced::WriteFailed:
      // A disk too full for a whole new copy may still take the change in place.
      if ((errno == ENOSPC || errno == EDQUOT) && full_disk == FullDisk::InPlace) return Rewrite::InPlaceInstead;
      report.Fail(errno, FileStep::Write);
  }
  report.Fail(EINVAL, FileStep::Write);
}
