#include <cstdio>
#include <string_view>
#include <vector>

#include "browser/browse_tagfile.h"
#include "driver/run_program.h"
#include "platform/run_error.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  TerminalBackend backend;
  Run run(backend);

  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.push_back(std::string_view(argv[i]).substr(0, 255));

  try {
    RunProgram(run, args, BrowseTagfile);
  } catch (const RunError& error) {
    // The terminal comes back first, so the report lands on the user's own
    // screen and not on the alternate one that is about to vanish.
    backend.Restore();
    // Written by length: a file name in the report may hold any byte.
    ShortString<255> report = RunErrorReport(error);
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fputc('\n', stderr);
    return error.code;
  }
  backend.Restore();
  return 0;
}
