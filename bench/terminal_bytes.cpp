// What the terminal receives from the console backend, measured from outside
// through the end-to-end harness: the console probe draws a list-sized window
// as the browser does (a double frame and 21 rows of 70 with a marked row)
// and moves the mark with the cursor keys.
//
//   terminal_bytes_bench [starts]
//
// Prints the bytes of the first complete frame, of one Down key (two rows
// change), of a scroll and of a page (every row changes), and the time from
// the start of the program to its first complete frame (median of `starts`
// runs, 20 by default). Exits 1 when a two-row change is not a small fraction
// of a whole frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pty_session.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kListLeft = 5;
constexpr int kListTop = 3;
constexpr int kVisibleRows = 21;
constexpr int kMarkedBackground = 7;  // the probe's marked row is black on light grey
// A two-row change may cost at most this share of a whole frame.
constexpr double kMaxTwoRowShare = 0.15;

PtyOptions ListProbe() {
  PtyOptions options;
  options.Argv = {CONSOLE_PROBE, "list"};
  return options;
}

bool Marked(const PtySession& s, int row) { return s.Cell(kListLeft, row).Bg == kMarkedBackground; }

bool ShowsTagline(const PtySession& s, int row, int number) {
  return s.RowText(row).find("Tagline " + std::to_string(number) + ":") != std::string::npos;
}

// The bytes one key costs, once the screen shows `done`.
template <typename Done>
std::size_t BytesFor(PtySession& s, const char* key, Done done) {
  const std::size_t before = s.BytesReceived();
  s.SendKey(key);
  if (!s.WaitUntil([&] { return done(s); }) || !s.WaitStill(100ms)) {
    std::fprintf(stderr, "terminal_bytes_bench: the probe did not answer %s\n", key);
    std::exit(2);
  }
  return s.BytesReceived() - before;
}

double Percent(std::size_t part, std::size_t whole) { return 100.0 * static_cast<double>(part) / whole; }

}  // namespace

int main(int argc, char** argv) {
  const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

  PtySession s(ListProbe());
  if (!s.WaitForText("TAGFILE.TXT") || !s.WaitStill(100ms)) {
    std::fprintf(stderr, "terminal_bytes_bench: no first frame from %s\n", CONSOLE_PROBE);
    return 2;
  }
  const std::size_t first_frame = s.BytesReceived();

  // The mark walks down the window: each step redraws the row it leaves and the one it enters.
  std::vector<std::size_t> downs;
  for (int row = kListTop + 1; row < kListTop + kVisibleRows; ++row) {
    downs.push_back(BytesFor(s, "Down", [row](const PtySession& p) { return Marked(p, row) && !Marked(p, row - 1); }));
  }
  std::sort(downs.begin(), downs.end());
  const std::size_t down = downs[downs.size() / 2];
  // At the bottom the window scrolls one row: every row's text changes.
  const std::size_t scroll = BytesFor(s, "Down", [](const PtySession& p) {
    return ShowsTagline(p, kListTop, 2) && ShowsTagline(p, kListTop + kVisibleRows - 1, kVisibleRows + 1);
  });
  // A page replaces every row.
  const std::size_t page =
      BytesFor(s, "PgDn", [](const PtySession& p) { return ShowsTagline(p, kListTop, kVisibleRows + 2); });
  s.Send("q");
  s.WaitExit();

  std::vector<double> start_ms;
  for (int i = 0; i < starts; ++i) {
    const auto begin = Clock::now();
    PtySession run(ListProbe());
    if (!run.WaitForText("TAGFILE.TXT")) {
      std::fprintf(stderr, "terminal_bytes_bench: start %d showed no frame\n", i + 1);
      return 2;
    }
    start_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    run.Send("q");
    run.WaitExit();
  }
  std::sort(start_ms.begin(), start_ms.end());

  std::printf("terminal bytes, 80x25, TERM=xterm-256color, LC_ALL=C.UTF-8\n");
  std::printf("  first complete frame     %6zu bytes\n", first_frame);
  std::printf("  Down (two rows change)   %6zu bytes  %5.1f%% of the first frame (median of %zu)\n", down,
              Percent(down, first_frame), downs.size());
  std::printf("  Down that scrolls        %6zu bytes  %5.1f%%\n", scroll, Percent(scroll, first_frame));
  std::printf("  PgDn (every row changes) %6zu bytes  %5.1f%%\n", page, Percent(page, first_frame));
  std::printf("time from start to the first complete frame, %d starts\n", starts);
  std::printf("  median %.1f ms, fastest %.1f ms, slowest %.1f ms\n", start_ms[start_ms.size() / 2], start_ms.front(),
              start_ms.back());

  if (Percent(down, first_frame) > 100.0 * kMaxTwoRowShare) {
    std::printf("FAIL: a two-row change costs more than %.0f%% of a whole frame\n", 100.0 * kMaxTwoRowShare);
    return 1;
  }
  return 0;
}
