// The interactive case of scripts/bench: kelmo and fzf in a pseudo-terminal
// of 80x25 on the same 920 lines, driven by the same keys.
//
//   interactive_bench --runs N --dir DIR --kelmo PATH [--fzf PATH]
//   interactive_bench --runs N --dir DIR --kelmo PATH --versus DIR2
//
// DIR holds tagfile.txt (920 taglines, CR LF, or any other number of at
// least 100, which kelmo.cfg's MaxTaglines then lets the list hold). One run: start the program,
// wait for its first complete frame, press End, Home, PgDn three times and
// ESC, each key only once the previous one has visibly taken effect, and
// wait for the program to end. fzf gets the lines with LF ends on its
// standard input, its list top-down as kelmo's (--layout=reverse) and End and
// Home bound to its first and last item, so that every key does the same
// work in both programs.
//
// Figures, medians over the runs: time to the first frame (the time of the
// last byte of it, once the screen has stayed still for a while after it),
// time for the whole script (the first frame, then from the first key to the
// program's end: the wait for stillness is left out), bytes the program
// sent to the terminal; and the peak memory, the largest VmHWM of the
// program over the runs, read from /proc just before the ESC that ends it.
// Not ru_maxrss: the programs start by fork from this tool, and a forked
// child counts the pages it shares with its parent until it calls exec, so
// ru_maxrss could never read below this tool's own size (which holds the
// lines too); VmHWM belongs to the program's own memory, made new by exec.
//
// Output, tab-separated lines: figure, unit, kelmo, fzf ("-" without fzf),
// kelmo's peak memory in KiB.
//
// With --versus, kelmo alone, on DIR's tagfile and then on DIR2's, which
// holds the same taglines in another character set (the screens are the
// same, so DIR's lines find both frames): one line, the first frame, with
// DIR2's figure in fzf's place, and the peak memory of both.
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "pty_session.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kStill(150);      // no output for this long: the frame is complete
constexpr milliseconds kTimeout(10000);  // any single wait
constexpr int kPgDnPresses = 3;

struct Figures {
  double FirstFrameS = 0;
  double ScriptS = 0;
  double Bytes = 0;
  long PeakKib = 0;  // the program's VmHWM
};

struct Summary {
  Figures Median;
  double VersusFirstFrameS = 0;  // with --versus: the other tagfile's first frame
  long PeakKib = 0;
};

[[noreturn]] void Fail(const std::string& why, const PtySession* session) {
  std::fprintf(stderr, "interactive_bench: %s\n", why.c_str());
  if (session != nullptr) std::fprintf(stderr, "screen:\n%s\n", session->ScreenText().c_str());
  std::exit(1);
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Taglines as kelmo reads them: lines end at CR, the LF after it is skipped.
std::vector<std::string> ReadTaglines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line, '\r')) {
    if (!line.empty() && line.front() == '\n') line.erase(0, 1);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// How one program shows its list: where the rows are and how the marked one
// looks. Items are 1-based.
struct Program {
  std::string Name;
  PtyOptions Options;
  std::function<bool(const PtySession&)> FirstFrame;
  std::function<bool(const PtySession&, int item)> ShowsMarked;
  std::vector<std::pair<std::string, int>> Keys;  // key, the item marked after it
  int ExitCode = 0;                               // after ESC
};

// The row that shows `text` among rows first..last, or 0.
int RowShowing(const PtySession& s, const std::string& text, int first, int last) {
  for (int row = first; row <= last; ++row) {
    if (s.RowText(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

Program Kelmo(const std::string& binary, const std::filesystem::path& dir, const std::vector<std::string>& items) {
  // The window of a 25-line screen: frame on rows 2 and 24, 21 list rows
  // from row 3, the list from column 6; the marked row in ColorMarker's
  // background (96: brown, 6), the others in ColorText's (48: cyan, 3).
  constexpr int kFirstRow = 3, kLastRow = 23, kListColumn = 6, kMarkerBackground = 6;
  const int visible = kLastRow - kFirstRow + 1;
  Program p;
  p.Name = "kelmo";
  p.Options.Argv = {binary, "MSG.TMP"};
  p.Options.Dir = dir;
  p.FirstFrame = [=](const PtySession& s) {
    return s.RowText(2).find("ESC-abord") != std::string::npos && s.RowText(24).find("\u255d") != std::string::npos &&
           RowShowing(s, items[0], kFirstRow, kFirstRow) != 0 &&
           RowShowing(s, items[visible - 1], kLastRow, kLastRow) != 0;
  };
  p.ShowsMarked = [=](const PtySession& s, int item) {
    int row = RowShowing(s, items[item - 1], kFirstRow, kLastRow);
    return row != 0 && s.Cell(kListColumn, row).Bg == kMarkerBackground;
  };
  const int count = static_cast<int>(items.size());
  p.Keys = {{"End", count}, {"Home", 1}};
  for (int i = 1; i <= kPgDnPresses; ++i) p.Keys.push_back({"PgDn", 1 + i * (visible - 1)});
  p.ExitCode = 0;
  return p;
}

Program Fzf(const std::string& binary, const std::filesystem::path& dir, const std::vector<std::string>& items) {
  // --layout=reverse: the prompt on row 1, the match count on row 2 and 23
  // list rows from row 3; the marked row starts with the pointer ">".
  constexpr int kFirstRow = 3, kLastRow = 25;
  const int visible = kLastRow - kFirstRow + 1;
  Program p;
  p.Name = "fzf";
  p.Options.Argv = {binary, "--layout=reverse", "--bind=home:first,end:last"};
  p.Options.Dir = dir;
  p.Options.StdinPath = (dir / "lines-lf.txt").string();
  p.Options.UnsetEnv = {"FZF_DEFAULT_OPTS", "FZF_DEFAULT_COMMAND"};
  const std::string count_text = std::to_string(items.size()) + "/" + std::to_string(items.size());
  p.FirstFrame = [=](const PtySession& s) {
    return s.RowText(1).starts_with(">") && s.RowText(2).find(count_text) != std::string::npos &&
           RowShowing(s, items[0], kFirstRow, kFirstRow) != 0 &&
           RowShowing(s, items[visible - 1], kLastRow, kLastRow) != 0;
  };
  p.ShowsMarked = [=](const PtySession& s, int item) {
    int row = RowShowing(s, items[item - 1], kFirstRow, kLastRow);
    return row != 0 && s.RowText(row).starts_with(">");
  };
  const int count = static_cast<int>(items.size());
  p.Keys = {{"End", count}, {"Home", 1}};
  // fzf's page-down moves by a page less one row, as kelmo's does.
  for (int i = 1; i <= kPgDnPresses; ++i) p.Keys.push_back({"PgDn", 1 + i * (visible - 1)});
  p.ExitCode = 130;
  return p;
}

// Blocks until the process has ended, without reaping it, so that the
// harness still collects its status; false on a timeout.
bool WaitForEnd(pid_t pid, milliseconds timeout) {
  // Through syscall(): this glibc's header declares pidfd_open without C linkage.
  int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return false;
  pollfd ended{fd, POLLIN, 0};
  int ready = poll(&ended, 1, static_cast<int>(timeout.count()));
  close(fd);
  return ready == 1;
}

// The high-water mark of the resident memory of a running process, in KiB;
// 0 where /proc cannot tell.
long PeakOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  }
  return 0;
}

Figures OneRun(const Program& p) {
  Figures f;
  const auto start = Clock::now();
  PtySession s(p.Options);

  // The frame is complete when its last row is drawn and nothing more comes.
  std::size_t seen = 0;
  auto last_byte = start;
  auto track = [&] {
    if (s.BytesReceived() != seen) {
      seen = s.BytesReceived();
      last_byte = Clock::now();
    }
  };
  if (!s.WaitUntil(
          [&] {
            track();
            return p.FirstFrame(s);
          },
          kTimeout)) {
    Fail(p.Name + ": no first frame", &s);
  }
  if (!s.WaitUntil(
          [&] {
            track();
            return Clock::now() - last_byte >= kStill;
          },
          kTimeout)) {
    Fail(p.Name + ": the first frame never came to rest", &s);
  }
  f.FirstFrameS = Seconds(last_byte - start);

  // The wait for stillness above is the benchmark's own, not the program's:
  // the script's time counts as if the keys came right after the frame.
  const auto keys_start = Clock::now();
  for (const auto& [key, marked] : p.Keys) {
    const int item = marked;  // a structured binding, which clang 14 cannot capture
    s.SendKey(key);
    if (!s.WaitUntil([&] { return p.ShowsMarked(s, item); }, kTimeout)) {
      Fail(p.Name + ": after " + key + " tagline " + std::to_string(item) + " is not marked", &s);
    }
  }
  // ESC ends the program: its memory is read while it is still there.
  f.PeakKib = PeakOf(s.Pid());
  if (f.PeakKib == 0) Fail(p.Name + ": no VmHWM in /proc", &s);
  s.SendKey("Esc");
  if (!WaitForEnd(s.Pid(), kTimeout)) Fail(p.Name + ": did not end after ESC", &s);
  const auto end = Clock::now();
  ExitStatus status = s.WaitExit(kTimeout);
  if (!status.ExitedWith(p.ExitCode)) {
    Fail(p.Name + ": ended with " + std::to_string(status.Code) + " after ESC", &s);
  }
  f.ScriptS = f.FirstFrameS + Seconds(end - keys_start);
  f.Bytes = static_cast<double>(s.BytesReceived());
  return f;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Summary Measure(const Program& p, int runs) {
  OneRun(p);  // warm-up: the binary and the lines in the page cache
  std::vector<double> frame, script, bytes;
  Summary summary;
  for (int i = 0; i < runs; ++i) {
    Figures f = OneRun(p);
    frame.push_back(f.FirstFrameS);
    script.push_back(f.ScriptS);
    bytes.push_back(f.Bytes);
    summary.PeakKib = std::max(summary.PeakKib, f.PeakKib);
  }
  summary.Median = {Median(frame), Median(script), Median(bytes)};
  return summary;
}

// The two programs' runs alternate, so that a machine that grows busier or
// quieter meanwhile weighs on both alike.
Summary MeasureVersus(const Program& here, const Program& there, int runs) {
  OneRun(here);
  OneRun(there);
  std::vector<double> here_frames, there_frames;
  Summary summary;
  for (int i = 0; i < runs; ++i) {
    const Figures h = OneRun(here);
    const Figures t = OneRun(there);
    here_frames.push_back(h.FirstFrameS);
    there_frames.push_back(t.FirstFrameS);
    summary.PeakKib = std::max({summary.PeakKib, h.PeakKib, t.PeakKib});
  }
  summary.Median.FirstFrameS = Median(here_frames);
  summary.VersusFirstFrameS = Median(there_frames);
  return summary;
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) Fail("cannot write " + file.string(), nullptr);
}

std::string OrDash(double value, bool present, const char* format) {
  if (!present) return "-";
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 11;
  std::filesystem::path dir;
  std::string kelmo, fzf;
  std::filesystem::path versus;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string_view flag = argv[i];
    if (flag == "--runs")
      runs = std::atoi(argv[i + 1]);
    else if (flag == "--dir")
      dir = argv[i + 1];
    else if (flag == "--kelmo")
      kelmo = argv[i + 1];
    else if (flag == "--fzf")
      fzf = argv[i + 1];
    else if (flag == "--versus")
      versus = argv[i + 1];
  }
  if (runs < 1 || dir.empty() || kelmo.empty()) {
    std::fputs("usage: interactive_bench --runs N --dir DIR --kelmo PATH [--fzf PATH | --versus DIR2]\n", stderr);
    return 2;
  }
  // The programs run in DIR, so their paths must not be relative to here.
  dir = std::filesystem::absolute(dir);
  kelmo = std::filesystem::absolute(kelmo).string();
  if (!fzf.empty()) fzf = std::filesystem::absolute(fzf).string();
  const std::vector<std::string> items = ReadTaglines(dir / "tagfile.txt");
  if (items.size() < 100) Fail("tagfile.txt must hold at least 100 taglines", nullptr);

  // kelmo browses tagfile.txt for MSG.TMP; ESC leaves the message as it was.
  const std::string message = "Hello,\r\n\r\nsee you on Thursday.\r\n";
  // A list past the 920 that a list holds by default is held whole.
  const std::string config = items.size() == 920 ? "" : "MaxTaglines = " + std::to_string(items.size()) + "\r\n";
  WriteFile(dir / "kelmo.cfg", config);
  WriteFile(dir / "MSG.TMP", message);
  std::string lf;
  for (const std::string& item : items) lf += item + "\n";
  WriteFile(dir / "lines-lf.txt", lf);

  if (!versus.empty()) {
    versus = std::filesystem::absolute(versus);
    WriteFile(versus / "kelmo.cfg", "");
    WriteFile(versus / "MSG.TMP", message);
    const Summary both = MeasureVersus(Kelmo(kelmo, dir, items), Kelmo(kelmo, versus, items), runs);
    std::printf("first frame\ts\t%.9f\t%.9f\t%ld\n", both.Median.FirstFrameS, both.VersusFirstFrameS, both.PeakKib);
    return 0;
  }

  Summary k = Measure(Kelmo(kelmo, dir, items), runs);
  std::ifstream after(dir / "MSG.TMP", std::ios::binary);
  if (std::string((std::istreambuf_iterator<char>(after)), {}) != message) Fail("ESC changed MSG.TMP", nullptr);
  Summary f;
  bool have_fzf = !fzf.empty();
  if (have_fzf) f = Measure(Fzf(fzf, dir, items), runs);

  std::printf("first frame\ts\t%.9f\t%s\t%ld\n", k.Median.FirstFrameS,
              OrDash(f.Median.FirstFrameS, have_fzf, "%.9f").c_str(), k.PeakKib);
  std::printf("whole script\ts\t%.9f\t%s\t%ld\n", k.Median.ScriptS, OrDash(f.Median.ScriptS, have_fzf, "%.9f").c_str(),
              k.PeakKib);
  std::printf("bytes to the terminal\tB\t%.0f\t%s\t%ld\n", k.Median.Bytes,
              OrDash(f.Median.Bytes, have_fzf, "%.0f").c_str(), k.PeakKib);
  std::printf("peak memory\tKiB\t%ld\t%s\t%ld\n", k.PeakKib,
              OrDash(static_cast<double>(f.PeakKib), have_fzf, "%.0f").c_str(), k.PeakKib);
  return 0;
}
