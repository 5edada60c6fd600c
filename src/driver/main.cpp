#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browse_tagfile.h"
#include "browser/window_layout.h"
#include "driver/run_program.h"
#include "os/run_error.h"
#include "os/signals.h"
#include "os/user_locale.h"
#include "term/terminal.h"
#include "text/printable.h"

int main(int argc, char** argv) {
  // A message or tagfile grown past the file size limit is a write error
  // (101) with everything before it kept, not a death in mid-write.
  IgnoreFileSizeSignal();
  // The locale stays what it is for the whole run.
  const bool locale_utf8 = UserLocaleIsUtf8();
  TerminalBackend backend(locale_utf8, kFewestWindowLines);
  Run run(backend);
  run.LocaleCharset = locale_utf8 ? Charset::Utf8 : Charset::Cp437;

  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);

  int status = 0;
  try {
    status = RunProgram(run, args, BrowseTagfile);
  } catch (const RunError& error) {
    // The terminal comes back first, so the report lands on the user's own
    // screen and not on the alternate one that is about to vanish.
    backend.Restore();
    // A file name in the report may hold any byte; no control character
    // reaches the terminal, and the UTF-8 of a name like "Grüße.tag" stays.
    const std::string report = Printable(RunErrorReport(error).View()) + "\n";
    std::fwrite(report.data(), 1, report.size(), stderr);
    return error.Code;
  } catch (const std::bad_alloc&) {
    // Memory ran out where no message of the list's own says so: the heap
    // overflow of the runtime-error report. Every write that was under way
    // has put its file back on the way here.
    backend.Restore();
    const RunError out_of_memory{203, "kelmo (not enough memory)"};
    const std::string report = std::string(RunErrorReport(out_of_memory).View()) + "\n";
    std::fwrite(report.data(), 1, report.size(), stderr);
    return out_of_memory.Code;
  }
  backend.Restore();
  return status;
}
