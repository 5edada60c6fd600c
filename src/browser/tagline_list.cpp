#include "browser/tagline_list.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "browser/browser_state.h"
#include "browser/fortune_entries.h"
#include "config/settings.h"
#include "files/file_replacement.h"
#include "files/files.h"
#include "store/tagfile_store.h"
#include "text/blank_lines.h"
#include "text/charset_text.h"
#include "text/strings.h"

namespace {

// Doubling, so a list of n taglines is copied about once in all.
template <typename T>
bool Grow(std::unique_ptr<T[]>& block, std::size_t used, std::size_t& capacity, std::size_t needed) {
  if (needed <= capacity) return true;
  const std::size_t wanted = std::max({needed, capacity * 2, std::size_t{256}});
  // The memory test: a list takes what it can have, or reports that it cannot.
  std::unique_ptr<T[]> bigger(new (std::nothrow) T[wanted]);
  if (!bigger) return false;
  if (used > 0) std::memcpy(bigger.get(), block.get(), used * sizeof(T));
  block = std::move(bigger);
  capacity = wanted;
  return true;
}

}  // namespace

bool TaglineList::Add(std::string_view text) {
  text = text.substr(0, std::min(text.size(), TaglineText::Capacity()));
  std::size_t places = static_cast<std::size_t>(places_capacity_);
  if (!Grow(bytes_, used_, capacity_, used_ + text.size()) ||
      !Grow(places_, static_cast<std::size_t>(count_), places, static_cast<std::size_t>(count_) + 1))
    return false;
  places_capacity_ = static_cast<int>(places);
  if (!text.empty()) std::memcpy(bytes_.get() + used_, text.data(), text.size());
  places_[static_cast<std::size_t>(count_++)] = {static_cast<std::uint32_t>(used_),
                                                 static_cast<std::uint32_t>(text.size())};
  used_ += text.size();
  return true;
}

void TaglineList::Cut(int i, std::size_t length) {
  Place& place = places_[static_cast<std::size_t>(i)];
  place.Length = static_cast<std::uint32_t>(std::min<std::size_t>(place.Length, length));
}

int MaxTaglinesOf(const Run& run) {
  const std::optional<long long>& number = run.Settings.MaxTaglines;
  return number ? static_cast<int>(std::clamp<long long>(*number, 1, kMostTaglines)) : kDefaultMaxTaglines;
}

ListRules ListRulesOf(const Run& run) { return {CharsetRuleOf(run), MaxTaglinesOf(run)}; }

bool OpenTagfile(BrowserState& state, std::string_view path, const ListRules& rules, ReadWatch* watch) {
  std::unique_ptr<TaglineList> list(new (std::nothrow) TaglineList);
  if (!list) return false;
  state.List = std::move(list);
  if (LoadTagfile(state, path, rules, watch)) return true;
  state.List.reset();
  state.Count = 0;
  return false;
}

void TakeListBlock(BrowserState& state) { state.List = std::make_unique<TaglineList>(); }

bool LoadTagfile(BrowserState& state, std::string_view path, const ListRules& rules, ReadWatch* watch) {
  CharsetDetector detector;
  TaglineList& list = *state.List;
  list.Clear();
  state.Count = 0;
  state.Fortune = false;
  bool had_memory = true;
  {
    TextFileReader file(path, "LoadTagfile", watch, &detector);
    state.Places.ReadAs = StampOf(file.OpenedAs());
    state.Places.Lines.clear();
    state.Places.Entries.clear();
    if (!file.Binary()) {
      // Read both ways at once, since whether it is a fortune file is known
      // only at its end (or from its index): every line that says something,
      // and the entries of one line, each with where it lies.
      FortuneEntries entries(IsRegularFile(std::string(path) + ".dat"));
      TaglineList one_line_entries;
      TaglinePlaces entry_places;
      const auto add_entry = [&] {
        entry_places.Lines.push_back(entries.ClosedLine());
        entry_places.Entries.push_back(entries.ClosedEntry());
        return one_line_entries.Add(entries.Closed());
      };
      const auto limit = rules.MaxTaglines;
      while (had_memory && !file.AtEnd()) {
        const TextLine line = file.ReadLine();
        if (!entries.Indexed() && list.size() < limit && !SaysNothing(line.View())) {
          had_memory = list.Add(line.View());
          state.Places.Lines.push_back(file.LastLinePlace());
        }
        if (entries.Feed(line.View(), file.LastLinePlace()) && one_line_entries.size() < limit)
          had_memory = had_memory && add_entry();
        // Only the count of separators can still change the outcome: an
        // indexed file whose entries fill the list has nothing more to give.
        if (entries.Indexed() && one_line_entries.size() >= limit) break;
      }
      if (had_memory && entries.End() && one_line_entries.size() < limit) had_memory = add_entry();
      state.Fortune = entries.IsFortuneFile();
      if (state.Fortune) {
        list = std::move(one_line_entries);
        state.Places.Lines = std::move(entry_places.Lines);
        state.Places.Entries = std::move(entry_places.Entries);
      }
    }
    // Stopped by ESC or Ctrl-C: the level ends as ESC ends it.
    if (file.Stopped()) state.Outcome = Outcome::Aborted;
  }
  state.Count = list.size();
  state.ListCharset = detector.Decide(rules.Charset);
  state.TypingCharset =
      rules.Charset.Choice == CharsetChoice::Auto && detector.PlainAscii() ? rules.Charset.Locale : state.ListCharset;
  for (int i = 0; i < state.Count; ++i) {
    // No more bytes than 70 are no more characters than 70, in either set:
    // most taglines need no counting.
    const std::string_view tagline = list[i];
    if (tagline.size() > kMaxTaglineCharacters)
      list.Cut(i, CharactersPrefix(tagline, kMaxTaglineCharacters, state.ListCharset));
  }
  return had_memory;
}

void StoreTagfile(const BrowserState& state, std::string_view path, ReadWatch* watch) {
  // The store writes every tagline only to make a missing file.
  std::vector<TaglineText> taglines;
  for (int i = FileExists(path) ? state.Count - 1 : 0; i < state.Count; ++i) taglines.emplace_back((*state.List)[i]);
  StoreNewTagline(path, taglines, "StoreTagfile", watch, kStoreLockWait, state.Fortune);
}

bool StartsWithDots(const BrowserState& state, int i) {
  if (i < 1 || i > state.Count) return false;  // no tagline outside 1..Count is ever read
  return (*state.List)[i - 1].starts_with("...");
}
