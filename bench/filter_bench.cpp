// The filter of `/` over a big list, in-process: each key typed into the
// filter line over the taglines of a tagfile, timed as the filter does its
// work for it (the first key also folds the whole list), and the Backspace
// that looks through the whole list again. The rows drawn after each key are
// at most a window's worth, whatever the list's length, and are left out.
//
//   filter_bench --runs N --file TAGFILE --typed TEXT
//
// TAGFILE's lines end with CR LF (bench_data.awk). Output, one line:
// key_median_s=... key_max_s=... first_key_s=... backspace_s=... open_s=...
// taglines=N, each a median over the runs (key_max_s the largest of them).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "browser/tagline_filter.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

TaglineList ReadTaglines(const char* path) {
  std::ifstream in(path, std::ios::binary);
  TaglineList taglines;
  for (std::string line; std::getline(in, line, '\r');) {
    if (!line.empty() && line.front() == '\n') line.erase(0, 1);
    if (!line.empty() && !taglines.Add(line)) return taglines;
  }
  return taglines;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 11;
  const char* file = nullptr;
  std::string typed;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--runs") runs = std::atoi(argv[i + 1]);
    if (flag == "--file") file = argv[i + 1];
    if (flag == "--typed") typed = argv[i + 1];
  }
  if (runs < 1 || file == nullptr || typed.empty()) {
    std::fputs("usage: filter_bench --runs N --file TAGFILE --typed TEXT\n", stderr);
    return 2;
  }
  const TaglineList taglines = ReadTaglines(file);
  const int count = taglines.size();
  std::vector<double> keys, first_keys, backspaces, opens;
  std::size_t shown_at_end = 0;
  for (int run = 0; run <= runs; ++run) {  // run 0 warms up
    auto start = Clock::now();
    std::vector<int> shown = AllTaglines(count);  // `/`: everything shown
    const double open = Seconds(Clock::now() - start);
    FoldedTaglines folded;
    std::vector<double> run_keys;
    for (std::size_t n = 1; n <= typed.size(); ++n) {
      start = Clock::now();
      if (n == 1) folded = FoldTaglines(taglines, Charset::Cp437);
      KeepMatching(shown, folded, FilterWords(std::string_view(typed).substr(0, n), Charset::Cp437));
      run_keys.push_back(Seconds(Clock::now() - start));
    }
    shown_at_end = shown.size();
    start = Clock::now();
    shown = AllTaglines(count);
    KeepMatching(shown, folded, FilterWords(std::string_view(typed).substr(0, typed.size() - 1), Charset::Cp437));
    const double backspace = Seconds(Clock::now() - start);
    if (run == 0) continue;
    keys.insert(keys.end(), run_keys.begin(), run_keys.end());
    first_keys.push_back(run_keys.front());
    backspaces.push_back(backspace);
    opens.push_back(open);
  }
  std::printf("key_median_s=%.9f key_max_s=%.9f first_key_s=%.9f backspace_s=%.9f open_s=%.9f taglines=%d shown=%zu\n",
              Median(keys), *std::max_element(keys.begin(), keys.end()), Median(first_keys), Median(backspaces),
              Median(opens), count, shown_at_end);
  return 0;
}
