/*
 * Keeps a list of used taglines, oldest first, in run.RecentFile and draws picks that avoid them.
 * Reading and writing both trim the list from the front, so the newest entries survive. Texts are
 * matched as exact strings, so candidates must have gone through RememberedText, as the stored
 * ones have.
 */
#include "browser/recent_taglines.h"

#include <algorithm>
#include <unordered_map>

#include "config/settings.h"
#include "os/signals.h"
#include "store/recent_file.h"
#include "text/charset_text.h"
#include "text/strings.h"

int NoRepeatCount(const Run& run) {
  return ClampNumber(run.Settings.NoRepeat, 0, static_cast<std::int32_t>(kMaxRecentTaglines));
}

std::vector<std::string> RecentTaglines(const Run& run) {
  const auto count = static_cast<std::size_t>(NoRepeatCount(run));
  if (count == 0 || run.RecentFile.empty()) return {};
  std::vector<std::string> recent = ReadRecentFile(run.RecentFile);
  // The file can hold more than `count` after NoRepeat is lowered: of 3 stored with a count of 2,
  // the first is dropped.
  if (recent.size() > count) recent.erase(recent.begin(), recent.end() - static_cast<std::ptrdiff_t>(count));
  return recent;
}

void RememberTagline(const Run& run, std::string_view tagline, Charset set) {
  const auto count = static_cast<std::size_t>(NoRepeatCount(run));
  if (count == 0 || run.RecentFile.empty()) return;
  const std::string text = RememberedText(tagline, set);
  if (text.empty()) return;
  std::vector<std::string> recent = ReadRecentFile(run.RecentFile);
  // Erasing must come before appending, or the new entry would go too: one, two, three plus one
  // gives two, three, one.
  std::erase(recent, text);
  recent.push_back(text);
  if (recent.size() > count) recent.erase(recent.begin(), recent.end() - static_cast<std::ptrdiff_t>(count));
  // A signal that would end kelmo waits, so that no temporary file stays behind.
  SignalHold whole_write;
  WriteRecentFile(run.RecentFile, recent);
}

std::string RememberedText(std::string_view tagline, Charset set) {
  const std::string_view text = WithoutBlanksAround(tagline);
  if (text.empty()) return {};
  return ConvertText(text, set, Charset::Utf8);
}

std::size_t PickAvoidingRecent(RandomGenerator& generator, std::span<const std::string_view> candidates,
                               const std::vector<std::string>& recent) {
  // When each text was last used: its place in `recent`, the newest last.
  std::unordered_map<std::string_view, std::size_t> last_used;
  // The keys are views into `recent`; a repeated text keeps its later place.
  for (std::size_t i = 0; i < recent.size(); ++i) last_used[recent[i]] = i;
  std::vector<std::size_t> fresh;
  std::size_t oldest_use = recent.size();
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const auto used = last_used.find(candidates[i]);
    if (used == last_used.end())
      fresh.push_back(i);
    else
      oldest_use = std::min(oldest_use, used->second);
  }
  // With recent c, a, b and candidates a, b, c, the places are 1, 2, 0, so index 2 is picked.
  if (fresh.empty()) {
    // Every candidate is recent: the ones with the oldest text are the choice.
    for (std::size_t i = 0; i < candidates.size(); ++i)
      if (last_used.at(candidates[i]) == oldest_use) fresh.push_back(i);
  }
  return fresh[static_cast<std::size_t>(Random(generator, static_cast<int>(fresh.size())))];
}
