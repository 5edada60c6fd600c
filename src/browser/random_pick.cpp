#include "browser/random_pick.h"

#include <cstdio>
#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "browser/browser_screen.h"
#include "browser/message_line.h"
#include "browser/recent_taglines.h"
#include "browser/tagline_filter.h"
#include "config/config_folder.h"
#include "config/settings.h"
#include "files/files.h"
#include "os/dir_search.h"
#include "os/paths.h"

namespace {

// The pick among the matches of one directory scan, so the count and the
// pick never need a second scan of a folder of thousands of files. A binary
// file drawn is put aside and the draw made again among the others, so each
// text file stays equally likely, and only the files drawn are opened.
std::string PickAmong(Run& run, const DirectoryMatches& matches) {
  SeedRandom(run.Random);
  std::vector<std::size_t> left(matches.size());
  std::iota(left.begin(), left.end(), std::size_t{0});
  while (!left.empty()) {
    const auto k = static_cast<std::size_t>(Random(run.Random, static_cast<int>(left.size())));
    std::string path = matches.Path(left[k]);
    if (!IsBinaryFile(path, "PickShuffleFile")) return path;
    left[k] = left.back();
    left.pop_back();
  }
  return {};
}

// The taglines the random picks may choose: none that begins with "...",
// and, when some were written lately, none of those.
class PickableTaglines {
 public:
  explicit PickableTaglines(const std::vector<std::string>& recent) : recent_(recent.begin(), recent.end()) {}
  bool operator()(const BrowserState& state, int i) const {
    if (StartsWithDots(state, i)) return false;
    return recent_.empty() || !recent_.contains(RememberedText((*state.List)[i - 1], state.ListCharset));
  }
  int Count(const BrowserState& state) const {
    int count = 0;
    for (int i = 1; i <= state.Count; ++i) count += (*this)(state, i) ? 1 : 0;
    return count;
  }
  // Tagline number (1-based) of the `index`-th pickable one (0-based), or 0.
  int Find(const BrowserState& state, std::int64_t index) const {
    for (int i = 1; i <= state.Count; ++i)
      if ((*this)(state, i) && index-- == 0) return i;
    return 0;
  }

 private:
  std::unordered_set<std::string> recent_;
};

// Tagline number (1-based) of a draw among `numbers`, lines not beginning
// with "...", that keeps away from the taglines written lately.
int FreshTagline(Run& run, const BrowserState& state, std::span<const int> numbers,
                 const std::vector<std::string>& recent) {
  std::vector<std::string> texts;
  texts.reserve(numbers.size());
  for (const int i : numbers) texts.push_back(RememberedText((*state.List)[i - 1], state.ListCharset));
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  return numbers[PickAvoidingRecent(run.Random, views, recent)];
}

// Marks a draw among those of `numbers` that do not begin with "...", kept
// away from `recent`; false when there is none.
bool MarkAmong(Run& run, BrowserState& state, std::span<const int> numbers, const std::vector<std::string>& recent) {
  std::vector<int> candidates;
  for (const int i : numbers)
    if (!StartsWithDots(state, i)) candidates.push_back(i);
  if (candidates.empty()) return false;
  state.Current = recent.empty()
                      ? candidates[static_cast<std::size_t>(Random(run.Random, static_cast<int>(candidates.size())))]
                      : FreshTagline(run, state, candidates, recent);
  return true;
}

// RandomTagline, with the taglines written lately read already.
bool MarkRandomTagline(Run& run, BrowserState& state, const std::vector<std::string>& recent) {
  if (!recent.empty()) return MarkAmong(run, state, AllTaglines(state.Count), recent);
  // The draw repeats until it misses every "..." line, so it ends only when
  // there is another line to hit: make sure of that first.
  bool any = false;
  for (int i = 1; i <= state.Count && !any; ++i) any = !StartsWithDots(state, i);
  if (!any) return false;
  int current;
  do {
    current = Random(run.Random, state.Count) + 1;
  } while (StartsWithDots(state, current));
  state.Current = current;
  return true;
}

// The shuffle file a pick loads and, by weight TAGLINE, the tagline to mark:
// the Index-th (0-based) of those PickableTaglines finds, or any for -1.
struct ShuffleChoice {
  std::string Path;
  std::int64_t Index = -1;
};

// Every tagline of every text file alike: each file is read once to count
// what may be chosen from it, and the chosen one again for its tagline. When
// every tagline is one written lately, the file is drawn by all its taglines
// and RandomTagline takes the one used longest ago there.
ShuffleChoice PickByTagline(Run& run, const DirectoryMatches& matches, const std::vector<std::string>& recent) {
  SeedRandom(run.Random);
  const PickableTaglines pickable(recent);
  const PickableTaglines any_but_dots({});
  BrowserState scratch;
  TakeListBlock(scratch);
  std::vector<std::int64_t> fresh(matches.size()), undotted(matches.size());
  std::int64_t fresh_total = 0, undotted_total = 0;
  for (std::size_t i = 0; i < matches.size(); ++i) {
    if (!LoadTagfile(scratch, matches.Path(i), ListRulesOf(run), run.Console.Backend)) continue;
    fresh_total += fresh[i] = pickable.Count(scratch);
    undotted_total += undotted[i] = any_but_dots.Count(scratch);
  }
  if (undotted_total == 0) return {};
  if (fresh_total == 0) return {matches.Path(DrawAmongAllTaglines(run.Random, undotted).File), -1};
  const TaglineDraw draw = DrawAmongAllTaglines(run.Random, fresh);
  return {matches.Path(draw.File), draw.Index};
}

ShuffleChoice PickShuffle(Run& run, const DirectoryMatches& matches, const std::vector<std::string>& recent) {
  if (run.Settings.ShuffleWeight == ShuffleWeight::Tagline) return PickByTagline(run, matches, recent);
  return {PickAmong(run, matches), -1};
}

// Marks the tagline the choice names, or a random one.
bool MarkChoice(Run& run, BrowserState& state, const ShuffleChoice& choice, const std::vector<std::string>& recent) {
  if (choice.Index >= 0) {
    // The file was read a moment ago; one changed meanwhile gets a draw of its own.
    if (const int number = PickableTaglines(recent).Find(state, choice.Index); number > 0) {
      state.Current = number;
      return true;
    }
  }
  return MarkRandomTagline(run, state, recent);
}

DirectoryMatches ShuffleFiles(const Run& run) {
  return SearchDirectory(InConfigFolder(run.Names, run.Settings.ShuffleFiles.View()));
}

}  // namespace

bool RandomTagline(Run& run, BrowserState& state) { return MarkRandomTagline(run, state, RecentTaglines(run)); }

bool RandomTaglineAmong(Run& run, BrowserState& state, std::span<const int> numbers) {
  return MarkAmong(run, state, numbers, RecentTaglines(run));
}

std::string PickShuffleFile(Run& run, std::string_view pattern) { return PickAmong(run, SearchDirectory(pattern)); }

TaglineDraw DrawAmongAllTaglines(RandomGenerator& generator, std::span<const std::int64_t> counts) {
  std::int64_t index = RandomIndex(generator, std::accumulate(counts.begin(), counts.end(), std::int64_t{0}));
  std::size_t file = 0;
  while (file + 1 < counts.size() && index >= counts[file]) index -= counts[file++];
  return {file, index};
}

Tagline SilentPick(Run& run, BrowserState& state) {
  // Read once for the draw of a file by its taglines and for the tagline.
  const std::vector<std::string> recent = RecentTaglines(run);
  ShuffleChoice choice = PickShuffle(run, ShuffleFiles(run), recent);
  if (choice.Path.empty()) choice = {state.TagfilePath, -1};
  Tagline result;
  if (FileExists(choice.Path)) {
    if (!OpenTagfile(state, choice.Path, ListRulesOf(run), run.Console.Backend)) {
      ShowFailureScreen(run, "KELMO: Not enough memory");
      return {};
    }
    if (MarkChoice(run, state, choice, recent))
      result = {TaglineText((*state.List)[state.Current - 1]), state.ListCharset};
    state.List.reset();
  }
  // Nothing written, nothing shown and no key waited for: the line says why
  // the message went out without a tagline, and the reader goes on.
  if (result.Text.empty()) std::fputs("kelmo: no tagline to pick\n", stderr);
  return result;
}

void RandomPick(Run& run, BrowserState& state) {
  SeedRandom(run.Random);
  // With nothing to choose the browser stays as it was.
  if (RandomTagline(run, state)) state.Outcome = Outcome::Accepted;
}

void ShufflePick(Run& run, BrowserState& state) {
  // One scan serves the test for a match and the pick; with no match the
  // generator is not seeded by this key.
  const DirectoryMatches matches = ShuffleFiles(run);
  const std::vector<std::string> recent = RecentTaglines(run);
  const ShuffleChoice choice = matches.empty() ? ShuffleChoice{} : PickShuffle(run, matches, recent);
  bool loaded = true;
  if (!choice.Path.empty()) {
    state.List.reset();
    TakeListBlock(state);
    loaded = LoadTagfile(state, choice.Path, ListRulesOf(run), run.Console.Backend);
    if (state.Outcome == Outcome::Aborted) return;
  }
  if (loaded && MarkChoice(run, state, choice, recent)) {
    state.Outcome = Outcome::Accepted;
  } else if (!choice.Path.empty()) {
    // Nothing to choose there: the level's own list comes back, so the list
    // shown (and any later store) always belongs to TagfileName.
    if (!LoadTagfile(state, state.TagfilePath, ListRulesOf(run), run.Console.Backend))
      ShowError(run, state, "KELMO: Not enough memory");
  }
}
