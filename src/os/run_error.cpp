#include "os/run_error.h"

#include <cerrno>
#include <string>

ShortString<255> RunErrorReport(const RunError& error) {
  ShortString<255> report("Runtime error ");
  report.Append(std::to_string(error.Code));
  report.Append(" at ");
  report.Append(error.Location.View());
  return report;
}

int RunErrorCode(int errno_value, FileStep step) {
  switch (step) {
    case FileStep::Read:
      return 100;
    case FileStep::Write:
      return 101;
    case FileStep::Open:
      break;
  }
  switch (errno_value) {
    // Nothing there to open: the name, a folder on its way or a link's end is missing.
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case ENXIO:
    case ENODEV:
      return 2;
    // Creating a file can run out of room before a byte is written.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;
    case EIO:
      return 100;
    // EACCES, EPERM, EROFS, EISDIR, ETXTBSY and whatever else keeps an existing
    // file from being opened: the file is there but may not be used.
    default:
      return 5;
  }
}

void ThrowFileError(int errno_value, FileStep step, std::string_view operation, std::string_view file) {
  ShortString<255> location(operation);
  location.Append(" (");
  location.Append(file);
  location.Append(")");
  throw RunError{RunErrorCode(errno_value, step), location};
}
