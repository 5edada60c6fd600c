#include "browser/dialogs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/browse_tagfile.h"
#include "browser/browser_screen.h"
#include "browser/tagline_list.h"
#include "config/settings.h"
#include "support/child_process.h"
#include "support/run_settings.h"
#include "support/scratch_folder.h"
#include "support/screen_picture.h"
#include "support/scripted_backend.h"
#include "text/charset_text.h"
#include "text/cp437.h"
#include "text/strings.h"
#include "toolkit/console.h"

namespace {

using namespace std::string_literals;

constexpr std::uint8_t kInputAttr = 30;  // ColorInput's default: yellow on blue
constexpr std::uint8_t kFrameAttr = 52;  // ColorFrame's default
constexpr KeyPair kCr{13, 0};
// F10 brings no character, just a scan code; the dialog sees it as end key 0, while CR comes back
// as 13.
constexpr KeyPair F10{0, Scan::F10};

const std::string kSearchHelp = "CR-accept  ESC-abord";
const std::string kNewLineHelp = "CR-accept  F10-accept/store  ESC-abord";

// A single-line border of the input box, 72 columns, with `text` centred.
std::string BoxBorder(char corner, const std::string& text) {
  if (text.empty()) return corner + std::string(70, '-') + corner;
  const std::string piece = " " + text + " ";
  // Works for texts of up to 68 characters; a longer one would wrap the unsigned subtraction. The
  // search help has 20, so its piece is 22 wide and (72 - 22 - 2) / 2 = 24 dashes stand on each
  // side. An odd dash goes to the right.
  const std::size_t left = (72 - piece.size() - 2) / 2;
  return corner + std::string(left, '-') + piece + std::string(70 - left - piece.size(), '-') + corner;
}

// Compares characters and colours of the cells, not CurrentAttr, which the drawing calls leave
// different even when the picture is the same.
bool SameCells(const Screen& a, const Screen& b) {
  return std::equal(a.Cells.begin(), a.Cells.end(), b.Cells.begin(), b.Cells.end(),
                    [](const Cell& x, const Cell& y) { return x.Char == y.Char && x.Attr == y.Attr; });
}

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseBuiltInSettings(run_);
    EnsureFullScreen(run_.Console);
    SetTagfile(state_, "tagfile.txt");
  }

  // The list and the geometry as BrowseTagfile sets them on a 25-line screen.
  void Load(const std::vector<std::string>& taglines) {
    state_.List = std::make_unique<TaglineList>();
    for (const std::string& tagline : taglines) ASSERT_TRUE(state_.List->Add(tagline));
    state_.Count = static_cast<int>(taglines.size());
    state_.Current = 1;
    state_.TopIndex = 1;
    state_.WinLeft = 6;
    state_.WinTop = 3;
    state_.WinWidth = 70;
    state_.WinHeight = 21;
    state_.VisibleRows = std::min(21, state_.Count);
  }

  // The whole window as the first browser level shows it.
  void DrawWindow() {
    run_.Console.Screen.CurrentAttr = run_.Settings.ColorBackground;
    ClearScreen(run_.Console);
    DrawShadow(run_, state_);
    DrawFrame(run_, state_);
    DrawRows(run_, state_);
  }

  // The keys are queued first because SearchDialog does not return before its ending key. A search
  // without a hit then waits once more, for its message; no key is queued for that wait, yet it
  // records a frame, which the tests count on.
  void Search(std::string_view typed) {
    backend_.Type(typed);
    backend_.Press(kCr);
    SearchDialog(run_, state_);
  }

  int MarkedRow() const { return state_.WinTop + state_.Current - state_.TopIndex; }
  const Screen& Shown(std::size_t key_index) const { return backend_.Frames().at(key_index); }

  // The current directory while a test runs, so the relative name "tagfile.txt" lands in it.
  ScratchFolder folder_;
  // Declared before run_, which is built on it; members are initialised in order of declaration.
  ScriptedBackend backend_;
  ::Run run_{backend_};
  BrowserState state_;
};

// The bytes are CP437. Tagline 7 is written as two literals because a hex escape swallows all hex
// digits after it, and the E would become part of \xe1.
const std::vector<std::string> kSearchList = {
    "Nothing to see here",     // 1
    "All you need is LOVE",    // 2
    "plain words",             // 3
    "Lovely weather",          // 4
    "a glove in the box",      // 5
    "K\x84se und Sch\x94nes",  // 6  Käse und Schönes
    "GR\x9a\xe1"
    "E",              // 7  GRÜßE
    "gr\x81n",        // 8  grün
    "\x82lan vital",  // 9  élan vital
};

// Typed as a UTF-8 keyboard sends it; the list in either set, the typing in
// either set: every pairing finds the same taglines.
TEST_F(DialogsTest, SearchFindsEveryHitRegardlessOfCaseAndSetAndRightLeftWalkThem) {
  struct Case {
    std::string Typed;      // UTF-8
    std::vector<int> Hits;  // in list order
  };
  const Case cases[] = {
      {"love", {2, 4, 5}}, {"LOVE", {2, 4, 5}},
      {"lOvE", {2, 4, 5}}, {"nothing", {1}},  // the first tagline is searched too
      {"käse", {6}},       {"KÄSE", {6}},     // KÄSE finds Käse
      {"schÖn", {6}},                         // schÖn finds Schön
      {"ü", {7, 8}},       {"Ü", {7, 8}},     // ü finds Ü and ü, and Ü likewise
      {"ß", {7}},                             // the sharp s has no upper case here: only itself
      {"ÉLAN", {9}},                          // É finds é
      {"xyz", {}},         {"", {}},          // the empty text occurs in no tagline
  };
  for (const Charset list_set : {Charset::Cp437, Charset::Utf8}) {
    for (const Charset typing_set : {Charset::Cp437, Charset::Utf8}) {
      std::vector<std::string> list;
      for (const std::string& tagline : kSearchList) list.push_back(ConvertText(tagline, Charset::Cp437, list_set));
      for (const Case& c : cases) {
        SCOPED_TRACE("search for \"" + c.Typed + "\" in a " + (list_set == Charset::Utf8 ? "UTF-8" : "CP437") +
                     " list, typed in " + (typing_set == Charset::Utf8 ? "UTF-8" : "CP437"));
        Load(list);
        state_.ListCharset = list_set;
        state_.TypingCharset = typing_set;
        state_.SearchInput.Clear();  // each case as a fresh level
        // Starting on 3 shows that the search begins at the top and not at the marker: "love" must
        // land on 2, and "nothing" on 1.
        state_.Current = 3;
        const std::size_t keys = CharacterCount(c.Typed, Charset::Utf8);
        // Frames count key presses, not bytes: "käse" is five bytes in UTF-8 but four keys. Those
        // and the CR use up five frames, so this is the index of the message's frame, if there is
        // one.
        const std::size_t first_key = backend_.Frames().size() + keys + 1;
        Search(c.Typed);
        EXPECT_EQ(state_.SearchInput.View(), ConvertText(c.Typed, Charset::Utf8, typing_set));
        // No hit: the marker stays, and "No match" stands over it until a key.
        EXPECT_EQ(state_.Current, c.Hits.empty() ? 3 : c.Hits.front());
        // A hit returns without another wait; a miss adds exactly the message's frame.
        EXPECT_EQ(backend_.Frames().size(), first_key + (c.Hits.empty() ? 1 : 0));
        if (c.Hits.empty()) {
          // The marker is on 3, so the message is on row 3 + 3 - 1 = 5, with (70 - 8) / 2 = 31
          // blanks on each side.
          EXPECT_EQ(RowPicture(Shown(first_key), 5, 6, 75), std::string(31, ' ') + "No match" + std::string(31, ' '));
        }
        // Starts at the second hit, as the search itself has already marked the first.
        for (std::size_t i = 1; i < c.Hits.size(); ++i) {
          EXPECT_TRUE(SearchStep(state_, +1));
          EXPECT_EQ(state_.Current, c.Hits[i]);
        }
        const int last = state_.Current;
        // There is no wrapping round: past the last hit the step fails and the marker stays.
        EXPECT_FALSE(SearchStep(state_, +1));
        EXPECT_EQ(state_.Current, last);
        // Walking back from the last tagline.
        state_.Current = state_.Count;
        for (auto hit = c.Hits.rbegin(); hit != c.Hits.rend(); ++hit) {
          // SearchStep looks at the neighbour first and never at the marked tagline. "ÉLAN" hits
          // 9, the last tagline, where the walk back starts, so that hit cannot be reached by a
          // step.
          if (*hit == state_.Count) continue;
          EXPECT_TRUE(SearchStep(state_, -1));
          EXPECT_EQ(state_.Current, *hit);
        }
        const int first = state_.Current;
        EXPECT_FALSE(SearchStep(state_, -1));
        EXPECT_EQ(state_.Current, first);
      }
    }
  }
}

TEST_F(DialogsTest, StepsBeforeAnySearchFindNothingAndLeaveTheMarker) {
  Load(kSearchList);
  state_.Current = 4;
  // SearchText is still empty. SearchStep refuses it before looking; find() would otherwise report
  // a hit in tagline 5 at once.
  EXPECT_FALSE(SearchStep(state_, +1));
  EXPECT_EQ(state_.Current, 4);
  EXPECT_FALSE(SearchStep(state_, -1));
  EXPECT_EQ(state_.Current, 4);
}

TEST_F(DialogsTest, SearchOnEmptyListFindsNothingAndLeavesTheMarker) {
  Load({});
  // Load marks 1 even on an empty list. From 0 the marker must come back as 0, although the search
  // sets it to 0 itself and its loop ends before reading a slot, since 1 is above Count.
  state_.Current = 0;
  Search("x");
  EXPECT_EQ(state_.Current, 0);
}

TEST_F(DialogsTest, EscKeepsMarkAndSearchTextAndTheNextSearchOffersTheTypedText) {
  Load(kSearchList);
  Search("love");
  SearchStep(state_, +1);
  ASSERT_EQ(state_.Current, 4);
  // The three letters and the ESC below take four frames, so this is the first frame of the dialog
  // opened after them, which shows the text it offers.
  const std::size_t first_key_of_second_dialog = backend_.Frames().size() + 4;

  backend_.Type("xyz");  // typed before the old text: the editor starts at its first character
  backend_.Press(kEscKey);
  SearchDialog(run_, state_);
  EXPECT_EQ(state_.Current, 4);
  EXPECT_EQ(state_.SearchText.View(), "love");  // kept folded
  EXPECT_EQ(state_.SearchInput.View(), "xyzlove");

  backend_.Press(kEscKey);
  SearchDialog(run_, state_);
  const Screen& shown = Shown(first_key_of_second_dialog);
  const int row = MarkedRow();
  EXPECT_EQ(RowPicture(shown, row, 6, 75), FullRow("xyzlove").substr(0, 70));
  for (int col = 6; col <= 75; ++col) EXPECT_EQ(shown.At(col, row).Attr, kInputAttr) << col;

  SearchStep(state_, +1);  // still the confirmed text
  EXPECT_EQ(state_.Current, 5);
}

TEST_F(DialogsTest, NewTaglineEscKeepsEverythingAndTheNextDialogOffersTheTypedText) {
  Load(kSearchList);
  WriteBytes("tagfile.txt", "untouched\r\n");
  state_.Current = 2;
  backend_.Type("my new line");
  backend_.Press(kEscKey);
  NewTaglineDialog(run_, state_, state_.TagfilePath);
  EXPECT_EQ(state_.NewLine.View(), "my new line");
  EXPECT_EQ(state_.Outcome, Outcome::Browsing);
  EXPECT_EQ(state_.Count, static_cast<int>(kSearchList.size()));
  EXPECT_EQ(state_.Current, 2);

  // Ctrl-C cancels as ESC does.
  const std::size_t first_key = backend_.Frames().size();
  backend_.Press({3, 0});
  NewTaglineDialog(run_, state_, state_.TagfilePath);
  EXPECT_EQ(RowPicture(Shown(first_key), MarkedRow(), 6, 75), FullRow("my new line").substr(0, 70));
  EXPECT_EQ(state_.NewLine.View(), "my new line");
  EXPECT_EQ(state_.Outcome, Outcome::Browsing);
  EXPECT_EQ(ReadBytes("tagfile.txt"), "untouched\r\n");
}

// The tagfile on disk holds an empty line, a line of 100 characters and a last
// line without a line end; the list holds what a load made of it, and a store
// keeps the file as it is, its last line ended.
const std::string kLongLine = std::string(60, 'a') + std::string(40, 'b');
// The empty line has no slot, and the long line keeps 60 a's and 10 b's of its 100 characters. A
// file rewritten from this list would lose both the empty line and 30 b's.
const std::vector<std::string> kLoadedList = {"first", kLongLine.substr(0, 70), "last"};
const std::string kOnDisk = "first\r\n\r\n" + kLongLine + "\r\nlast";
const std::string kKept = kOnDisk + "\r\n";

TEST_F(DialogsTest, F10AddsTheNewLineToTheTagfileAsItIsOnDisk) {
  struct Case {
    std::string Name;
    std::vector<std::string> List;
    std::string Typed, FileAfter;
  };
  const Case cases[] = {
      {"text", kLoadedList, "a new one", kKept + "a new one\r\n"},
      {"umlauts, typed in UTF-8 and stored in CP437", kLoadedList, "Grüße",
       kKept + "Gr\x81\xe1"
               "e\r\n"},
      {"first tagline of an empty list", {}, "only", "only\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.List);
    WriteBytes("tagfile.txt", c.List.empty() ? "" : kOnDisk);
    state_.NewLine.Clear();
    state_.Outcome = Outcome::Browsing;
    backend_.Type(c.Typed);
    backend_.Press(F10);
    NewTaglineDialog(run_, state_, state_.TagfilePath);
    EXPECT_EQ(ReadBytes("tagfile.txt"), c.FileAfter);
    EXPECT_EQ(state_.Count, static_cast<int>(c.List.size()) + 1);
    EXPECT_EQ(state_.Current, state_.Count);
    EXPECT_EQ((*state_.List)[state_.Count - 1], ConvertText(c.Typed, Charset::Utf8, Charset::Cp437));
    EXPECT_EQ(state_.Outcome, Outcome::Accepted);
  }
}

TEST_F(DialogsTest, CrTakesTheTypedTextWithoutStoringIt) {
  Load(kLoadedList);
  WriteBytes("tagfile.txt", kOnDisk);
  backend_.Type("just once");
  backend_.Press(kCr);
  NewTaglineDialog(run_, state_, state_.TagfilePath);
  EXPECT_EQ(state_.Outcome, Outcome::TakeTyped);
  EXPECT_EQ(state_.NewLine.View(), "just once");
  EXPECT_EQ(state_.Count, 3);
  EXPECT_EQ(state_.Current, 1);
  EXPECT_EQ(ReadBytes("tagfile.txt"), kOnDisk);
}

// A CP437 tagfile has no place for an emoji: the line goes on without it,
// and once the dialog ends the message line says so, once however many were
// left out; a line given up with ESC says nothing. Look-alikes need no word.
TEST_F(DialogsTest, TypedCharactersLeftOutAreReportedOnceWhenTheDialogEnds) {
  const std::string message = "Some typed characters have no place in this tagfile";
  const struct {
    std::string Typed;
    KeyPair End;
    std::string Stored;
    bool Told;
  } cases[] = {
      {"a😀b😀“c”", kCr, "ab\"c\"", true},
      {"a😀b", kEscKey, "ab", false},
      {"a—b…", kCr, "a-b...", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    backend_ = ScriptedBackend();
    Load(kSearchList);
    state_.NewLine.Assign("");
    DrawWindow();
    backend_.Type(c.Typed);
    backend_.Press(c.End);
    backend_.Type("x");  // the key that ends the message, if there is one
    NewTaglineDialog(run_, state_, state_.TagfilePath);
    EXPECT_EQ(state_.NewLine.View(), c.Stored);
    EXPECT_EQ(state_.Outcome == Outcome::TakeTyped, c.End == kCr);
    const int keys = 1 + static_cast<int>(CharacterCount(c.Typed, Charset::Utf8)) + (c.Told ? 1 : 0);
    ASSERT_EQ(backend_.KeysRead(), keys);
    if (c.Told) {
      EXPECT_NE(RowPicture(Shown(keys - 1), MarkedRow()).find(message), std::string::npos);
    }
  }
}

// A text that says nothing is no tagline, a binary file no tagfile, and a
// list as long as MaxTaglines is full: F10 stores nothing, and the list and
// the file stay as they were.
TEST_F(DialogsTest, F10StoresNothingThatSaysNothingNorIntoABinaryFileNorPastMaxTaglines) {
  struct Case {
    const char* Name;
    std::string OnDisk, Typed, MaxTaglines;
    const char* Message;  // over the marked row until a key, or none
  };
  const std::string binary =
      "\x7F"
      "ELF\x02\x01\x01\0\0\0\0tagline\r\n"s;
  const Case cases[] = {
      {"an empty field", kOnDisk, "", "920", nullptr},
      {"blanks", kOnDisk, "    ", "920", nullptr},
      {"a ruler", kOnDisk, "  ====  ", "920", nullptr},
      {"a binary tagfile", binary, "a new one", "920", "Not a text file"},
      {"MaxTaglines 3 and three taglines", kOnDisk, "a new one", "3", "Tagfile is full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetSetting(run_, kMaxTaglines, c.MaxTaglines);
    Load(kLoadedList);
    DrawWindow();
    WriteBytes("tagfile.txt", c.OnDisk);
    state_.NewLine.Clear();
    state_.Outcome = Outcome::Browsing;
    backend_.Type(c.Typed);
    backend_.Press(F10);
    const std::size_t frames = backend_.Frames().size();
    NewTaglineDialog(run_, state_, state_.TagfilePath);
    EXPECT_EQ(ReadBytes("tagfile.txt"), c.OnDisk);
    EXPECT_EQ(state_.Count, 3);
    EXPECT_EQ(state_.Outcome, Outcome::Browsing);
    if (c.Message != nullptr) {
      ASSERT_GT(backend_.Frames().size(), frames);
      const std::string message(c.Message);
      const std::size_t left = (70 - message.size()) / 2;
      EXPECT_EQ(RowPicture(backend_.Frames().back(), MarkedRow(), 6, 75),
                std::string(left, ' ') + message + std::string(70 - left - message.size(), ' '));
    }
  }
}

// "Tagfile is full" over the marked row until a key; the typed text waits
// for the next F10.
TEST_F(DialogsTest, F10OnAFullListSaysSoAndStoresNothing) {
  Load(std::vector<std::string>(kDefaultMaxTaglines, "tagline"));
  state_.Current = 500;
  state_.TopIndex = 490;
  DrawWindow();
  WriteBytes("tagfile.txt", "not the list\r\n");
  backend_.Type("no room");
  backend_.Press(F10);
  NewTaglineDialog(run_, state_, state_.TagfilePath);
  EXPECT_EQ(state_.Count, kDefaultMaxTaglines);
  EXPECT_EQ(state_.Current, 500);
  EXPECT_EQ(state_.Outcome, Outcome::Browsing);
  EXPECT_EQ(state_.NewLine.View(), "no room");
  EXPECT_EQ(ReadBytes("tagfile.txt"), "not the list\r\n");
  const Screen& message = backend_.Frames().back();
  EXPECT_EQ(RowPicture(message, MarkedRow(), 6, 75), std::string(27, ' ') + "Tagfile is full" + std::string(28, ' '));
  EXPECT_EQ(message.At(6, MarkedRow()).Attr, run_.Settings.ColorError);
  EXPECT_EQ(RowPicture(message, MarkedRow() + 1, 6, 75), FullRow("tagline").substr(0, 70));

  const std::size_t first_key = backend_.Frames().size();
  backend_.Press(kEscKey);
  NewTaglineDialog(run_, state_, state_.TagfilePath);
  EXPECT_EQ(RowPicture(Shown(first_key), MarkedRow(), 6, 75), FullRow("no room").substr(0, 70));
}

TEST_F(DialogsTest, InputBoxCoversOnlyTheRowsAroundTheMarkAndTheFrameIsRepairedAfter) {
  struct Case {
    int Count, TopIndex, Current;
  };
  const Case cases[] = {
      {25, 1, 1},                           // first visible row: the box's top border on the frame's top border
      {25, 1, 21},                          // last visible row: its bottom border on the frame's bottom border
      {25, 5, 25}, {25, 5, 12}, {5, 1, 5},  // a short frame
      {0, 1, 1},                            // an empty list: the box's lower border is below the frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.Count) + " top " + std::to_string(c.TopIndex) + " current " +
                 std::to_string(c.Current));
    std::vector<std::string> list;
    for (int i = 1; i <= c.Count; ++i) list.push_back("tagline " + std::to_string(i));
    Load(list);
    state_.TopIndex = c.TopIndex;
    state_.Current = c.Current;
    DrawWindow();
    // A copy, since the dialog draws into the console's own screen.
    const Screen before = run_.Console.Screen;
    const std::size_t key = backend_.Frames().size();
    backend_.Press(kEscKey);
    SearchDialog(run_, state_);

    const Screen& shown = Shown(key);
    const int row = MarkedRow();
    EXPECT_EQ(RowPicture(shown, row - 1, 5, 76), BoxBorder('+', kSearchHelp));
    EXPECT_EQ(RowPicture(shown, row, 5, 76), "|" + std::string(70, ' ') + "|");
    EXPECT_EQ(RowPicture(shown, row + 1, 5, 76), BoxBorder('+', ""));
    for (int r = 1; r <= shown.Rows; ++r) {
      for (int col = 1; col <= Screen::kColumns; ++col) {
        const bool in_box = r >= row - 1 && r <= row + 1 && col >= 5 && col <= 76;
        if (in_box) {
          EXPECT_EQ(shown.At(col, r).Attr, kInputAttr) << col << "," << r;
        } else {
          EXPECT_EQ(shown.At(col, r).Char, before.At(col, r).Char) << col << "," << r;
          EXPECT_EQ(shown.At(col, r).Attr, before.At(col, r).Attr) << col << "," << r;
        }
      }
    }

    // DrawFrame has put the frame back; the covered rows wait for DrawRows.
    const Screen& after = run_.Console.Screen;
    EXPECT_EQ(after.CurrentAttr, kFrameAttr);
    const int frame_top = 2, frame_bottom = 3 + state_.VisibleRows;
    for (int r = frame_top; r <= frame_bottom; ++r) {
      const bool border_row = r == frame_top || r == frame_bottom;
      for (int col = 5; col <= 76; ++col) {
        // Just the frame's own cells are compared here: both border rows in full and columns 5 and
        // 76 between them.
        if (!border_row && col != 5 && col != 76) continue;
        EXPECT_EQ(after.At(col, r).Char, before.At(col, r).Char) << col << "," << r;
        EXPECT_EQ(after.At(col, r).Attr, before.At(col, r).Attr) << col << "," << r;
      }
    }
    DrawRows(run_, state_);
    // Covers what DrawRows does not draw, too: on the empty list the box spans rows 2 to 4 while
    // the frame ends at 3, so row 4 must have come back from the saved screen.
    EXPECT_TRUE(SameCells(run_.Console.Screen, before));
  }
}

TEST_F(DialogsTest, TypedControlCharactersShowTheirGlyphsInTheirCells) {
  Load(kSearchList);
  state_.Current = 4;
  DrawWindow();
  backend_.Type(
      "a\tb\x07"
      "c");
  backend_.Press(kEscKey);
  NewTaglineDialog(run_, state_, state_.TagfilePath);
  EXPECT_EQ(state_.NewLine.View(),
            "a\tb\x07"
            "c");
  const Screen& shown = Shown(5);  // as the ESC was awaited
  const int row = MarkedRow();
  EXPECT_EQ(RowPicture(shown, row - 1, 5, 76), BoxBorder('+', kNewLineHelp));
  const std::string expected =
      "a\tb\x07"
      "c";
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(shown.At(6 + i, row).Char, Cp437Glyph(static_cast<std::uint8_t>(expected[i]))) << i;
    EXPECT_EQ(shown.At(6 + i, row).Attr, kInputAttr) << i;
  }
  // Five characters fill columns 6 to 10, so the tab took one cell like the others; 65 blanks
  // follow up to column 75.
  EXPECT_EQ(RowPicture(shown, row, 11, 76), std::string(65, ' ') + "|");
  EXPECT_EQ(RowPicture(shown, row, 5, 5), "|");
}

TEST_F(DialogsTest, APastedLongTextStaysInTheFieldAndMakesATaglineOf70) {
  Load(kLoadedList);
  WriteBytes("tagfile.txt", kOnDisk);
  DrawWindow();
  std::string pasted;
  for (int i = 0; i < 400; ++i) pasted.push_back(static_cast<char>('a' + i % 26));
  const Screen before = run_.Console.Screen;
  backend_.Type(pasted);
  backend_.Press(F10);
  NewTaglineDialog(run_, state_, state_.TagfilePath);

  ASSERT_EQ(state_.NewLine.size(), 70u);
  // The 70th character is left open; the first 69 must be the start of the pasted text.
  EXPECT_EQ(state_.NewLine.View().substr(0, 69), pasted.substr(0, 69));
  EXPECT_EQ((*state_.List)[3].size(), 70u);
  EXPECT_EQ(ReadBytes("tagfile.txt"), kKept + state_.NewLine.Str() + "\r\n");

  const int row = 3;  // the box stood over tagline 1
  ASSERT_EQ(backend_.Frames().size(), pasted.size() + 1);
  // Checked for each key, so that the text cannot spill out of the field even for a moment while
  // it is being typed.
  for (const Screen& shown : backend_.Frames()) {
    for (int r = 1; r <= shown.Rows; ++r) {
      for (int col = 1; col <= Screen::kColumns; ++col) {
        if (r >= row - 1 && r <= row + 1 && col >= 5 && col <= 76) continue;
        ASSERT_EQ(shown.At(col, r).Char, before.At(col, r).Char) << col << "," << r;
      }
    }
    ASSERT_EQ(shown.At(5, row).Char, Cp437Glyph(179));
    ASSERT_EQ(shown.At(76, row).Char, Cp437Glyph(179));
  }
}

TEST_F(DialogsTest, APastedLongSearchIsCutTo70) {
  Load(kSearchList);
  Search(std::string(300, 'x'));
  // No tagline holds 70 x's, so the marker is still on 1 below.
  EXPECT_EQ(state_.SearchInput.size(), 70u);
  EXPECT_EQ(state_.SearchText.View(), std::string(70, 'x'));
  EXPECT_EQ(state_.Current, 1);
}

// Storing needs write access to the tagfile; root has it everywhere, so the
// store runs in a child that has given root up.
TEST_F(DialogsTest, StoringToAReadOnlyTagfileIsRunError5AndKeepsTheOldFile) {
  struct Case {
    mode_t FolderMode;
  };
  const Case cases[] = {{0777}, {0755}};  // a temporary file beside it can be made, or not
  for (const Case& c : cases) {
    SCOPED_TRACE("folder mode " + std::to_string(c.FolderMode));
    Load(kLoadedList);
    WriteBytes("tagfile.txt", kOnDisk);
    ASSERT_EQ(chmod("tagfile.txt", 0444), 0);

    // What the child changes in state_ stays in the child, so the parent judges by the exit status
    // and by the folder's contents.
    const int status = RunUnprivileged(
        [this] {
          backend_.Type("stored?");
          backend_.Press(F10);
          return ErrorCodeOf([this] { NewTaglineDialog(run_, state_, state_.TagfilePath); });
        },
        c.FolderMode);
    SKIP_WHEN_RESTRICTED(status);
    EXPECT_EQ(status, 5);
    EXPECT_EQ(ReadBytes("tagfile.txt"), kOnDisk);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
      left.push_back(entry.path().filename().string());
    // Neither folder mode may leave a temporary file behind.
    EXPECT_EQ(left, std::vector<std::string>{"tagfile.txt"});

    // Without write access the next round could not write the tagfile anew, unless run as root.
    ASSERT_EQ(chmod("tagfile.txt", 0644), 0);
  }
}

}  // namespace
