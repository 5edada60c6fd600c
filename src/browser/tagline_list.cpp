#include "browser/tagline_list.h"

#include <new>
#include <span>

#include "browser/browser_state.h"
#include "text/charset_text.h"
#include "files/files.h"
#include "store/tagfile_store.h"

bool OpenTagfile(BrowserState& state, std::string_view path, const CharsetRule& rule, ReadWatch* watch) {
  // The memory test is the allocation itself: the block is taken whole or not at all.
  std::unique_ptr<TaglineList> block(new (std::nothrow) TaglineList);
  if (!block) return false;
  state.List = std::move(block);
  LoadTagfile(state, path, rule, watch);
  return true;
}

void TakeListBlock(BrowserState& state) { state.List.reset(new TaglineList); }

void LoadTagfile(BrowserState& state, std::string_view path, const CharsetRule& rule, ReadWatch* watch) {
  CharsetDetector detector;
  {
    TextFileReader file(path, "LoadTagfile", watch, &detector);
    TaglineList& list = *state.List;
    state.Count = 0;
    while (state.Count < kMaxTaglines && !file.AtEnd()) {
      const TextLine line = file.ReadLine();
      // A 255-character line cut to its first 70 characters. The set is known
      // only after the file has been read: the slot holds enough bytes for
      // 70 characters of either, and is cut to characters below.
      if (!line.empty()) list[state.Count++] = line;
    }
  }
  state.ListCharset = detector.Decide(rule);
  state.TypingCharset = rule.Choice == CharsetChoice::Auto && detector.PlainAscii() ? rule.Locale : state.ListCharset;
  for (int i = 0; i < state.Count; ++i) {
    TaglineText& slot = (*state.List)[static_cast<std::size_t>(i)];
    // No more bytes than 70 are no more characters than 70, in either set:
    // most taglines need no counting.
    if (slot.size() > kMaxTaglineCharacters)
      slot.Truncate(CharactersPrefix(slot.View(), kMaxTaglineCharacters, state.ListCharset));
  }
}

void StoreTagfile(const BrowserState& state, std::string_view path, ReadWatch* watch) {
  const std::span<const TaglineText> taglines(state.List->data(), static_cast<std::size_t>(state.Count));
  StoreNewTagline(path, taglines, "StoreTagfile", watch);
}

bool StartsWithDots(const BrowserState& state, int i) {
  if (i < 1 || i > state.Count) return false;  // no slot outside 1..Count is ever read
  return (*state.List)[i - 1].View().starts_with("...");
}
