#include "driver/print_tagline.h"

#include <cerrno>
#include <string>

#include "browser/browse_tagfile.h"
#include "browser/random_pick.h"
#include "browser/recent_taglines.h"
#include "os/run_error.h"
#include "tagging/tagline_line.h"
#include "text/ascii_text.h"

namespace {

// Whatever the pick would show goes nowhere: standard output is the reader's,
// and a signature command has no one at the keys. A key read answers ESC.
class NoScreen : public ConsoleBackend {
 public:
  int StartFullScreen() override { return 25; }
  int TerminalRows() const override { return 25; }
  void WritePlainLine(std::string_view) override {}
  KeyPair WaitForKey(const Screen&) override { return {27, 0}; }
  bool IsMonochrome() const override { return true; }
  bool ShowsWideCharacters() const override { return false; }
  void Restore() override {}
};

// The run's console draws on `screen` for the scope's lifetime.
class ConsoleOn {
 public:
  ConsoleOn(Console& console, ConsoleBackend& screen) : console_(console), outer_(console.Backend) {
    console_.Backend = &screen;
  }
  ~ConsoleOn() { console_.Backend = outer_; }
  ConsoleOn(const ConsoleOn&) = delete;
  ConsoleOn& operator=(const ConsoleOn&) = delete;

 private:
  Console& console_;
  ConsoleBackend* outer_;
};

}  // namespace

void PrintTagline(Run& run, std::string_view tagfile, std::FILE* out) {
  BrowserState state;
  SetTagfile(state, tagfile);
  Tagline tagline;
  {
    NoScreen no_screen;
    ConsoleOn quiet(run.Console, no_screen);
    tagline = SilentPick(run, state);
    // The one screen the pick has is the one for a list block it could not get.
    if (run.Console.FullScreen) std::fputs("kelmo: not enough memory for the tagfile\n", stderr);
  }
  if (tagline.Text.empty()) return;

  const Charset output = run.LocaleCharset;
  std::string line = TaglineLine(run, tagline, Charset::Utf8);
  if (output != Charset::Utf8) line = AsciiText(line, Charset::Utf8);
  line += '\n';
  if (std::fwrite(line.data(), 1, line.size(), out) != line.size() || std::fflush(out) != 0)
    ThrowFileError(errno, FileStep::Write, "PrintTagline", "standard output");
  // Printed is as good as written: the next pick keeps away from it.
  RememberTagline(run, tagline.Text.View(), tagline.Set);
}
