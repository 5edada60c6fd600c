// RunError: the one exception of kelmo. A file operation that fails ends the
// run at once; main catches it, gives the terminal back and prints
// "Runtime error <code> at <location>" with the code as the exit status.
#pragma once

#include <string_view>

#include "base/short_string.h"

struct RunError {
  int Code;                   // 2, 5, 100, 101, 201, or 203 (memory ran out, std::bad_alloc caught in main)
  ShortString<255> Location;  // the operation and the file, e.g. "ReadConfigFile (kelmo.cfg)"
};

// The report line, without a line end.
ShortString<255> RunErrorReport(const RunError& error);

// The error number for a failed open, read or write, from errno.
enum class FileStep { Open, Read, Write };
int RunErrorCode(int errno_value, FileStep step);

// Throws RunError for `errno_value` at `operation (file)`.
[[noreturn]] void ThrowFileError(int errno_value, FileStep step, std::string_view operation, std::string_view file);

// The operation and the file that a run of calls on one file reports its
// failures under.
struct FileReport {
  std::string_view Operation;
  std::string_view Name;
  [[noreturn]] void Fail(int errno_value, FileStep step) const { ThrowFileError(errno_value, step, Operation, Name); }
};
