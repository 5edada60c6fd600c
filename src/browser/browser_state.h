// The record of one browser level.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/short_string.h"
#include "browser/tagline_list.h"
#include "store/tagline_edit.h"
#include "toolkit/line_editor.h"

// The width of the list area and of each of its rows.
inline constexpr int kListWidth = 70;

// File names are of any length the system allows, so they are no ShortStrings.
struct BrowserState {
  std::string TagfileName;            // as the user wrote it, and as the frame shows it
  std::string TagfilePath;            // the file it stands for, found once per level, opened as it is
  std::string MessagePath;            // exactly as given
  std::unique_ptr<TaglineList> List;  // held from the load to the level's end, except while nested
  int Count = 0;
  bool Fortune = false;  // the tagfile is read as fortune entries
  TaglinePlaces Places;  // where in the file each tagline was read, for a delete or an edit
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
  char32_t KeyChar = 0;
  std::uint8_t KeyScan = 0;
  std::uint8_t SavedAttr = 7;
  std::uint16_t SavedCursor = 0;
  Charset ListCharset = Charset::Cp437;  // the set of the tagfile's bytes
  Charset TypingCharset =
      Charset::Cp437;  // what typed text is stored in: the list's, or the locale's for a plain ASCII one
  InputText SearchInput;
  InputText SearchText;  // SearchInput case-folded, in UTF-8
  InputText NewLine;
  int AdoptedLine = 0;  // the message line that key a offered last; 0: none yet
  std::string NestedName;
};
