// The store of F10: a tagfile of 900 lines gets one more tagline through
// kelmo's own StoreTagfile: the lock, the read of the file on disk, the new
// file beside it, fsync and rename included.
//
//   store_bench --stores N --dir DIR
//
// Measured in-process, because through the terminal one store is a few
// milliseconds hidden in a whole run of start-up, drawing and typing; here
// each repetition times exactly the store the dialog makes. Before each one
// the tagfile is put back at 900 lines and loaded as the browser loads it, so
// the list is never full and every store really writes 901 lines.
//
// Output, one line: median_s=... min_s=... max_s=... stores=N (Google
// Benchmark's table of the same repetitions goes to standard error).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browser_state.h"
#include "browser/tagline_list.h"
#include "os/run_error.h"

namespace {

constexpr int kLines = 900;
constexpr std::string_view kNewTagline = "Stored by the benchmark, one more for the road";

// Lines of 40 to 69 characters that differ from each other, CR LF ended.
std::string MakeTagfile() {
  std::string text;
  for (int i = 1; i <= kLines; ++i) {
    std::string line = "Tagline number " + std::to_string(i) + " of the store benchmark";
    line.append(static_cast<std::size_t>(i % 30), '.');
    text += line + "\r\n";
  }
  return text;
}

void PutBack(const std::string& name, const std::string& text) {
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  file << text;
  if (!file.flush()) {
    std::fprintf(stderr, "store_bench: cannot write %s\n", name.c_str());
    std::exit(1);
  }
}

long FileSize(const std::string& name) {
  struct stat info {};
  return stat(name.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// Picks the median, min and max of the repetitions out of Google Benchmark's
// report while still showing its usual table.
class StoreReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate) continue;
      double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      if (run.aggregate_name == "median") Median = seconds;
      if (run.aggregate_name == "min") Min = seconds;
      if (run.aggregate_name == "max") Max = seconds;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Median = -1, Min = -1, Max = -1;
};

}  // namespace

int main(int argc, char** argv) {
  int stores = 100;
  std::string dir;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string_view flag = argv[i];
    if (flag == "--stores") {
      stores = std::atoi(argv[i + 1]);
    } else if (flag == "--dir") {
      dir = argv[i + 1];
    }
  }
  if (stores < 1 || dir.empty() || chdir(dir.c_str()) != 0) {
    std::fputs("usage: store_bench --stores N --dir DIR (an existing folder)\n", stderr);
    return 2;
  }

  const std::string name = "tagfile.txt";
  const std::string text = MakeTagfile();
  const long stored_size = static_cast<long>(text.size() + kNewTagline.size() + 2);
  bool wrong_size = false;

  benchmark::RegisterBenchmark("StoreTagfile/900+1",
                               [&](benchmark::State& state) {
                                 BrowserState browser;
                                 browser.TagfileName = std::string_view(name);
                                 browser.List = std::make_unique<TaglineList>();
                                 for (auto _ : state) {
                                   PutBack(name, text);
                                   if (!LoadTagfile(browser, browser.TagfileName) ||
                                       // What the new-tagline dialog does on F10 before it stores.
                                       !browser.List->Add(kNewTagline))
                                     wrong_size = true;
                                   ++browser.Count;
                                   auto start = std::chrono::steady_clock::now();
                                   StoreTagfile(browser, browser.TagfileName);
                                   auto stop = std::chrono::steady_clock::now();
                                   state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
                                   if (FileSize(name) != stored_size) wrong_size = true;
                                 }
                               })
      ->Iterations(1)
      ->Repetitions(stores)
      ->UseManualTime()
      ->ReportAggregatesOnly(true)
      ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
      ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
      ->Unit(benchmark::kMillisecond);

  // Google Benchmark's table goes to standard error, so standard output holds
  // only the one line that scripts/bench reads.
  char no_colour[] = "--benchmark_color=false";
  char* bench_argv[] = {argv[0], no_colour, nullptr};
  int bench_argc = 2;
  benchmark::Initialize(&bench_argc, bench_argv);
  StoreReporter reporter;
  reporter.SetOutputStream(&std::cerr);
  reporter.SetErrorStream(&std::cerr);
  try {
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } catch (const RunError& error) {
    ShortString<255> report = RunErrorReport(error);
    std::fprintf(stderr, "store_bench: %.*s\n", static_cast<int>(report.size()), report.data());
    return 1;
  }
  if (wrong_size || reporter.Median < 0) {
    std::fputs("store_bench: a store did not write the 901 lines\n", stderr);
    return 1;
  }
  std::printf("median_s=%.9f min_s=%.9f max_s=%.9f stores=%d\n", reporter.Median, reporter.Min, reporter.Max, stores);
  return 0;
}
