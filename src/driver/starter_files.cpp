/*
 * Creates a text file only where its name is still free, reporting the outcome as a bool, and
 * turns two such outcomes into the text shown to the user, followed by the reader lines without
 * their heading.
 */
#include "driver/starter_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "driver/starter_texts.h"
#include "os/descriptor.h"
#include "os/paths.h"
#include "os/run_error.h"
#include "os/system_calls.h"

namespace {

// The reader lines after their first paragraph, which speaks of the
// examples beside them, each ended by a bare LF as the rest of the report.
std::string ReaderLinesAfterTheirHeading() {
  std::string lines;
  bool heading = true;
  std::string_view rest = kReaderLines;
  while (!rest.empty()) {
    // Without a further LF, find gives npos and min takes all that is left as the last line; the
    // clamp below keeps remove_prefix within the view.
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    // The blank line that ends the heading is dropped with it, later ones are kept: "A\n\nB\r\n"
    // gives "B\n".
    if (heading) {
      heading = !line.empty();
      continue;
    }
    lines.append(line).append("\n");
  }
  return lines;
}

std::string Done(const std::string& path, bool written, std::string_view what) {
  return written ? "kelmo: wrote " + std::string(what) + " " + path + "\n"
                 : "kelmo: kept the " + std::string(what) + " that is there already, " + path + "\n";
}

}  // namespace

bool WriteNewFile(const std::string& path, std::string_view text, std::string_view operation) {
  std::string failed;
  if (const int problem = MakeFoldersOf(path, failed)) ThrowFileError(problem, FileStep::Open, operation, failed);
  // O_EXCL makes the check and the creation one step, so a file that appears meanwhile is kept,
  // not overwritten.
  Descriptor file(OpenPath(path, O_WRONLY | O_CREAT | O_EXCL, 0644));
  if (!file.IsOpen()) {
    if (errno == EEXIST) return false;
    ThrowFileError(errno, FileStep::Open, operation, path);
  }
  if (!WriteAll(file.Get(), text) || fsync(file.Get()) != 0 || !file.Close()) {
    // Saved first, since closing and unlinking may change errno.
    const int failure = errno;
    file.Reset();
    unlink(path.c_str());
    ThrowFileError(failure, FileStep::Write, operation, path);
  }
  return true;
}

std::string InitReport(const std::string& config_path, bool config_written, const std::string& tagfile_path,
                       bool tagfile_written) {
  return Done(config_path, config_written, "config") + Done(tagfile_path, tagfile_written, "tagfile") +
         "\nOne line in your reader's own config makes it run kelmo:\n\n" + ReaderLinesAfterTheirHeading();
}
