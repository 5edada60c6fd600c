#include "browser/random_pick.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browser_screen.h"
#include "browser/recent_taglines.h"
#include "config/config_folder.h"
#include "config/config_table.h"
#include "config/settings.h"
#include "files/files.h"
#include "os/dir_search.h"
#include "os/paths.h"

namespace {

// The pick among the matches of one directory scan, so the count and the
// pick never need a second scan of a folder of thousands of files.
std::string PickAmong(Run& run, const DirectoryMatches& matches) {
  SeedRandom(run.Random);
  if (matches.empty()) return {};
  const int k = Random(run.Random, static_cast<int>(matches.size()));
  return matches.Path(static_cast<std::size_t>(k));
}

// Tagline number (1-based) of a draw among `numbers`, lines not beginning
// with "...", that keeps away from the taglines written lately.
int FreshTagline(Run& run, const BrowserState& state, std::span<const int> numbers,
                 const std::vector<std::string>& recent) {
  std::vector<std::string> texts;
  texts.reserve(numbers.size());
  for (const int i : numbers)
    texts.push_back(RememberedText((*state.List)[static_cast<std::size_t>(i - 1)].View(), state.ListCharset));
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  return numbers[PickAvoidingRecent(run.Random, views, recent)];
}

}  // namespace

bool RandomTagline(Run& run, BrowserState& state) {
  // The draw repeats until it misses every "..." line, so it ends only when
  // there is another line to hit: make sure of that first.
  bool any = false;
  for (int i = 1; i <= state.Count && !any; ++i) any = !StartsWithDots(state, i);
  if (!any) return false;
  const std::vector<std::string> recent = RecentTaglines(run);
  if (!recent.empty()) {
    std::vector<int> numbers;
    for (int i = 1; i <= state.Count; ++i)
      if (!StartsWithDots(state, i)) numbers.push_back(i);
    state.Current = FreshTagline(run, state, numbers, recent);
    return true;
  }
  int current;
  do {
    current = Random(run.Random, state.Count) + 1;
  } while (StartsWithDots(state, current));
  state.Current = current;
  return true;
}

bool RandomTaglineAmong(Run& run, BrowserState& state, std::span<const int> numbers) {
  std::vector<int> candidates;
  for (const int i : numbers)
    if (!StartsWithDots(state, i)) candidates.push_back(i);
  if (candidates.empty()) return false;
  const std::vector<std::string> recent = RecentTaglines(run);
  state.Current = recent.empty()
                      ? candidates[static_cast<std::size_t>(Random(run.Random, static_cast<int>(candidates.size())))]
                      : FreshTagline(run, state, candidates, recent);
  return true;
}

std::string PickShuffleFile(Run& run, std::string_view pattern) { return PickAmong(run, SearchDirectory(pattern)); }

Tagline SilentPick(Run& run, BrowserState& state) {
  std::string path = PickShuffleFile(run, InConfigFolder(run, GetWrittenSetting(run.Config, kShuffleFiles).View()));
  if (path.empty()) path = state.TagfilePath;
  Tagline result;
  if (FileExists(path)) {
    if (!OpenTagfile(state, path, CharsetRuleOf(run), run.Console.Backend)) {
      ShowFailureScreen(run, "KELMO: Not enough memory");
      return {};
    }
    if (RandomTagline(run, state)) result = {(*state.List)[state.Current - 1], state.ListCharset};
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
  if (RandomTagline(run, state)) state.Accepted = true;
}

void ShufflePick(Run& run, BrowserState& state) {
  // One scan serves the test for a match and the pick; with no match the
  // generator is not seeded by this key.
  const DirectoryMatches matches =
      SearchDirectory(InConfigFolder(run, GetWrittenSetting(run.Config, kShuffleFiles).View()));
  const std::string path = matches.empty() ? std::string() : PickAmong(run, matches);
  if (!path.empty()) {
    state.List.reset();
    TakeListBlock(state);
    LoadTagfile(state, path, CharsetRuleOf(run), run.Console.Backend);
  }
  if (RandomTagline(run, state)) {
    state.Accepted = true;
  } else if (!path.empty()) {
    // Nothing to choose there: the level's own list comes back, so the list
    // shown (and any later store) always belongs to TagfileName.
    LoadTagfile(state, state.TagfilePath, CharsetRuleOf(run), run.Console.Backend);
  }
}
