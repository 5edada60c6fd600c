// One tagfile in memory: its taglines end to end in one block of bytes that
// grows with what is read, and where each of them lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/charset.h"
#include "base/short_string.h"
#include "browser/run.h"
#include "store/tagline_text.h"
#include "text/charset_detection.h"

// How many taglines a list holds: the setting MaxTaglines, within these bounds.
inline constexpr int kDefaultMaxTaglines = 920;
inline constexpr int kMostTaglines = 1'000'000;

class TaglineList {
 public:
  int size() const { return count_; }
  // Tagline i, 0-based (i < size()); valid until the list next grows.
  std::string_view operator[](int i) const {
    const Place& place = places_[static_cast<std::size_t>(i)];
    return std::string_view(bytes_.get() + place.Begin, place.Length);
  }
  // Adds a tagline of at most a tagline's bytes (a longer text keeps its
  // first ones); false, and nothing added, when the memory for it cannot be had.
  [[nodiscard]] bool Add(std::string_view text);
  // Keeps the first `length` bytes of tagline i.
  void Cut(int i, std::size_t length);
  void Clear() {
    count_ = 0;
    used_ = 0;
  }

 private:
  struct Place {
    std::uint32_t Begin;
    std::uint32_t Length;
  };
  std::unique_ptr<char[]> bytes_;
  std::size_t used_ = 0, capacity_ = 0;
  std::unique_ptr<Place[]> places_;
  int count_ = 0, places_capacity_ = 0;
};

// A chosen tagline and the set its bytes are in.
struct Tagline {
  TaglineText Text;
  Charset Set = Charset::Cp437;
};

// What decides how a tagfile is read: the Charset setting with the locale,
// and MaxTaglines.
struct ListRules {
  CharsetRule Charset;
  int MaxTaglines = kDefaultMaxTaglines;
};
// MaxTaglines within 1..kMostTaglines (a number outside takes the nearer
// bound); a value that is no number is kDefaultMaxTaglines.
int MaxTaglinesOf(const Run& run);
ListRules ListRulesOf(const Run& run);

struct BrowserState;
class ReadWatch;

// Takes a new list as the state's List and loads the file into it; false when
// the memory for it cannot be had (nothing is then kept).
// `watch` can stop a read that goes on and on (see TextFileReader).
bool OpenTagfile(BrowserState& state, std::string_view path, const ListRules& rules = {}, ReadWatch* watch = nullptr);
// Takes a new, empty list as List: for a holder that has just released its
// list and so knows that memory is free.
void TakeListBlock(BrowserState& state);
// Fills the existing List from the file and sets Count, Fortune, ListCharset
// and TypingCharset: each tagline is cut to 70 characters of the file's set.
// A file with a NUL byte near its start is binary and lists no tagline; a
// fortune file lists its entries of one line; no file lists a line that says
// nothing (text/blank_lines.h). False when the memory for the taglines
// cannot be had: the list then holds those read before. Paths are opened as
// they are given.
[[nodiscard]] bool LoadTagfile(BrowserState& state, std::string_view path, const ListRules& rules = {},
                               ReadWatch* watch = nullptr);
// Stores tagline Count, the one just added, into the file as it is on disk
// now, keeping every byte already there; a missing file is made of taglines
// 1..Count (see store/tagfile_store.h). Into a fortune file the tagline goes
// as an entry of its own. While it waits for another's
// lock, `watch` may end the run.
void StoreTagfile(const BrowserState& state, std::string_view path, ReadWatch* watch = nullptr);
// True when tagline i (1-based) begins with "..."; false for an i outside 1..Count.
bool StartsWithDots(const BrowserState& state, int i);
