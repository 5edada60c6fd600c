#include "browser/tagline_list.h"

#include <new>
#include <span>

#include "browser/browser_state.h"
#include "platform/files.h"
#include "platform/tagfile_store.h"

bool OpenTagfile(BrowserState& state, const ShortString<80>& name, ReadWatch* watch) {
  // The memory test is the allocation itself: the block is taken whole or not at all.
  std::unique_ptr<TaglineList> block(new (std::nothrow) TaglineList);
  if (!block) return false;
  state.List = std::move(block);
  LoadTagfile(state, name, watch);
  return true;
}

void TakeListBlock(BrowserState& state) { state.List.reset(new TaglineList); }

void LoadTagfile(BrowserState& state, const ShortString<80>& name, ReadWatch* watch) {
  TextFileReader file(name.View(), "LoadTagfile", watch);
  TaglineList& list = *state.List;
  state.Count = 0;
  while (state.Count < kMaxTaglines && !file.AtEnd()) {
    const ShortString<255> line = file.ReadLine();
    if (!line.empty()) list[state.Count++] = line;  // the slot keeps the first 70 characters
  }
}

void StoreTagfile(const BrowserState& state, const ShortString<80>& name, ReadWatch* watch) {
  const std::span<const ShortString<70>> taglines(state.List->data(), static_cast<std::size_t>(state.Count));
  StoreNewTagline(name.View(), taglines, "StoreTagfile", watch);
}

bool StartsWithDots(const BrowserState& state, int i) {
  if (i < 1 || i > state.Count) return false;  // no slot outside 1..Count is ever read
  return (*state.List)[i - 1].View().starts_with("...");
}
