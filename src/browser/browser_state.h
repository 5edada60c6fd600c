// The record of one browser level.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/key_pair.h"
#include "base/short_string.h"
#include "browser/tagline_list.h"
#include "store/tagline_edit.h"
#include "toolkit/line_editor.h"

// The width of the list area and of each of its rows.
inline constexpr int kListWidth = 70;

// How a level's key loop ended, or that it goes on.
enum class Outcome : std::uint8_t {
  Browsing,   // no key has ended the level yet
  Accepted,   // CR, a pick or a stored new line: the marked tagline is the level's
  Aborted,    // ESC: the level gives nothing
  TakeTyped,  // CR in the new-line dialog: the typed text, not stored
};

// File names are of any length the system allows, so they are no ShortStrings.
// The list's rows are the window's inside: they start at (WinLeft, WinTop)
// and are WinWidth cells wide.
struct BrowserState {
  std::string TagfileName;                 // as the user wrote it, and as the frame shows it
  std::string TagfilePath;                 // the file it stands for, found once per level, opened as it is
  std::string MessagePath;                 // exactly as given
  std::unique_ptr<TaglineList> List;       // held from the load to the level's end, except while nested
  int Count = 0;                           // taglines in List
  bool Fortune = false;                    // the tagfile is read as fortune entries
  TaglinePlaces Places;                    // where in the file each tagline was read, for a delete or an edit
  int Current = 1;                         // the marked tagline, 1-based
  int TopIndex = 1;                        // the tagline on the first visible row
  int VisibleRows = 0;                     // rows of the list shown: the window's height, or fewer taglines
  int WinLeft = 6;                         // the window's first column inside the frame
  int WinTop = 3;                          // the window's first row inside the frame
  int WinWidth = kListWidth;               // the window's width inside the frame, each row's cells
  int WinHeight = 21;                      // the window's height inside the frame
  ::Outcome Outcome = Outcome::Browsing;   // how the key loop ended
  KeyPair Key;                             // the key being acted on; (character, 0) for an ordinary one
  std::uint8_t SavedAttr = 7;              // the console's colour before the level, given back at its end
  std::uint16_t SavedCursor = 0;           // the cursor shape before the level, given back at its end
  Charset ListCharset = Charset::Cp437;    // the set of the tagfile's bytes
  Charset TypingCharset = Charset::Cp437;  // what typed text is stored in: the list's, or the locale's for plain ASCII
  InputText SearchInput;                   // the search text as typed, offered again by the next search
  InputText SearchText;                    // SearchInput case-folded, in UTF-8: what the search looks for
  InputText NewLine;                       // the new-line dialog's text, offered again by the next one
  int AdoptedLine = 0;                     // the message line that key a offered last; 0: none yet
  std::string NestedName;                  // the nested tagfile of the accepted "...[name]" line, when it exists
};
