// One tagfile in memory: 920 slots of at most 70 characters, one block.
#pragma once

#include <array>
#include <string_view>

#include "base/charset.h"
#include "base/short_string.h"
#include "store/tagline_text.h"
#include "text/charset_detection.h"

inline constexpr int kMaxTaglines = 920;
using TaglineList = std::array<TaglineText, kMaxTaglines>;
static_assert(sizeof(TaglineList) == 259440, "a TaglineList is one block of 920 slots of 282 bytes");

// A chosen tagline and the set its bytes are in.
struct Tagline {
  TaglineText Text;
  Charset Set = Charset::Cp437;
};

struct BrowserState;
class ReadWatch;

// Tests the free memory, takes a new block as the state's List and loads the
// file into it; false (nothing taken) when the block cannot be had.
// `watch` can stop a read that goes on and on (see TextFileReader).
bool OpenTagfile(BrowserState& state, std::string_view path, const CharsetRule& rule = {}, ReadWatch* watch = nullptr);
// Takes a new block as List without the memory test: for a holder that has
// just released its block and so knows that one is free.
void TakeListBlock(BrowserState& state);
// Fills the existing List from the file and sets Count, ListCharset and
// TypingCharset: each tagline is cut to 70 characters of the file's set.
// Paths are opened as they are given.
void LoadTagfile(BrowserState& state, std::string_view path, const CharsetRule& rule = {}, ReadWatch* watch = nullptr);
// Stores tagline Count, the one just added, into the file as it is on disk
// now, keeping every byte already there; a missing file is made of taglines
// 1..Count (see store/tagfile_store.h). While it waits for another's
// lock, `watch` may end the run.
void StoreTagfile(const BrowserState& state, std::string_view path, ReadWatch* watch = nullptr);
// True when tagline i (1-based) begins with "..."; false for an i outside 1..Count.
bool StartsWithDots(const BrowserState& state, int i);
