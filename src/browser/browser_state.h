// The record of one browser level.
#pragma once

#include <cstdint>
#include <memory>

#include "base/short_string.h"
#include "browser/tagline_list.h"

// The width of the list area and of each of its rows.
inline constexpr int kListWidth = 70;

struct BrowserState {
  ShortString<80> TagfileName;
  ShortString<80> MessagePath;
  std::unique_ptr<TaglineList> List;  // held from the load to the level's end, except while nested
  int Count = 0;
  int Current = 1;
  int TopIndex = 1;
  int VisibleRows = 0;
  int WinLeft = 6;
  int WinTop = 3;
  int WinWidth = kListWidth;
  int WinHeight = 21;
  int ListLeft = 6;
  int ListTop = 3;
  int RowWidth = kListWidth;
  bool Accepted = false;
  bool Aborted = false;
  bool TakeTyped = false;
  std::uint8_t KeyChar = 0;
  std::uint8_t KeyScan = 0;
  std::uint8_t SavedAttr = 7;
  std::uint16_t SavedCursor = 0;
  ShortString<80> SearchInput;
  ShortString<80> SearchText;
  ShortString<80> NewLine;
  ShortString<80> NestedName;
};
