/*
 * Runs BrowseTagfile on scripted keys and checks the tagline it returns, the number of keys it
 * reads and the frames it shows. A test writes a tagfile, queues keys in a ScriptedBackend and
 * runs a level, either on the fixture's shared run_ and backend_ or on a Run of its own. When the
 * script runs out the backend supplies ESC, so keys that do not close the list still lead to an
 * end. The BrowserState outlives the call: its list is freed by then, but Current and TopIndex can
 * still be read.
 */
#include "browser/browse_tagfile.h"

#include "config/settings.h"
#include "support/browser_test.h"
#include "support/screen_picture.h"
#include "toolkit/cursor_shape.h"

namespace {

class BrowseTagfileTest : public BrowserTest {};

// Current and TopIndex are the expected tagline numbers, counted from 1, once Keys have been read.
// Screenlines is text because SetSetting takes the value that way.
struct NavigationCase {
  const char* What;
  int Taglines;
  const char* Screenlines;
  std::vector<KeyPair> Keys;
  int Current;
  int TopIndex;
};

// A key without a character has 0 first and its scan code second; a character key such as {'x', 0}
// is the other way round.
KeyPair K(std::uint8_t scan) { return KeyPair{0, scan}; }

std::vector<KeyPair> Times(int n, KeyPair key) { return std::vector<KeyPair>(static_cast<std::size_t>(n), key); }

std::vector<KeyPair> Then(std::vector<KeyPair> a, const std::vector<KeyPair>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(BrowseTagfileTest, TheKeysMoveTheMarkerAndTheViewWithinTheList) {
  // With "25" the window has 21 rows: End on 100 taglines gives top 80, and 80 to 100 fill it. A
  // page is one row less, 20, so PgDn goes from 1 to 21 without scrolling and then to 41 with top
  // 21. With "5" there is one row, so a page is 0 and PgDn stays put.
  const NavigationCase cases[] = {
      {"5: PgDn marks the last", 5, "25", {K(Scan::PgDn)}, 5, 1},
      {"5: a second PgDn stays", 5, "25", {K(Scan::PgDn), K(Scan::PgDn)}, 5, 1},
      {"5: Up on the first stays", 5, "25", {K(Scan::Up)}, 1, 1},
      {"5: Down past the end stays", 5, "25", Times(9, K(Scan::Down)), 5, 1},
      {"100: End", 100, "25", {K(Scan::End)}, 100, 80},
      {"100: End, Home", 100, "25", {K(Scan::End), K(Scan::Home)}, 1, 1},
      {"100: Down 20 times keeps the view", 100, "25", Times(20, K(Scan::Down)), 21, 1},
      {"100: the 21st Down scrolls by one", 100, "25", Times(21, K(Scan::Down)), 22, 2},
      {"100: PgDn moves by 20", 100, "25", {K(Scan::PgDn)}, 21, 1},
      {"100: PgDn twice", 100, "25", {K(Scan::PgDn), K(Scan::PgDn)}, 41, 21},
      {"100: End, PgUp", 100, "25", {K(Scan::End), K(Scan::PgUp)}, 80, 80},
      {"100: End, PgUp, Up", 100, "25", {K(Scan::End), K(Scan::PgUp), K(Scan::Up)}, 79, 79},
      {"100: PgUp at the top stays", 100, "25", {K(Scan::PgUp)}, 1, 1},
      {"100: PgDn to the end", 100, "25", Times(6, K(Scan::PgDn)), 100, 80},
      {"one row: PgDn does not move", 100, "5", {K(Scan::PgDn)}, 1, 1},
      {"one row: PgUp does not move", 100, "5", {K(Scan::Down), K(Scan::PgUp)}, 2, 2},
      {"one row: Down scrolls", 100, "5", Times(3, K(Scan::Down)), 4, 4},
      {"one tagline: PgDn stays", 1, "25", {K(Scan::PgDn), K(Scan::Down)}, 1, 1},
      {"unlisted keys change nothing", 100, "25",
       Then(Times(3, K(Scan::Down)), {KeyPair{'S', 0}, KeyPair{'x', 0}, K(Scan::F1), KeyPair{0, 0}}), 4, 1},
  };
  for (const NavigationCase& c : cases) {
    SCOPED_TRACE(c.What);
    // A backend and Run for this case alone, so no setting or drawn shadow carries over. The
    // backend is declared first because the Run is built on it and must not outlive it.
    ScriptedBackend keys(c.Keys);
    ::Run fresh(keys);
    UseBuiltInSettings(fresh);
    SetSetting(fresh, kScreenlines, c.Screenlines);
    // Only at depth 1 does the browser clear the screen and draw the first shadow.
    fresh.NestingDepth = 1;
    WriteTagfile("t.txt", NumberedTaglines(c.Taglines));
    BrowserState state;
    SetTagfile(state, "t.txt");
    EXPECT_EQ(BrowseTagfile(fresh, state, tagging_.Nested).Text.Str(), "");
    EXPECT_EQ(state.Current, c.Current);
    EXPECT_EQ(state.TopIndex, c.TopIndex);
    // The last frame, shown for the ESC that ended the browser, marks it.
    const Screen& shown = keys.Frames().back();
    // The top list row is screen row 3: after End on 100 taglines, 3 + 100 - 80 = row 23.
    const int marked_row = 3 + c.Current - c.TopIndex;
    const std::string marked = "Tagline " + std::to_string(c.Current);
    const std::string first = "Tagline " + std::to_string(c.TopIndex);
    EXPECT_EQ(RowPicture(shown, marked_row, 6, 5 + static_cast<int>(marked.size())), marked);
    // Columns 6 and 75 are the two ends of the row, so the marker's colour must also cover the
    // blanks after the text.
    EXPECT_EQ(shown.At(6, marked_row).Attr, 96);
    EXPECT_EQ(shown.At(75, marked_row).Attr, 96);
    EXPECT_EQ(RowPicture(shown, 3, 6, 5 + static_cast<int>(first.size())), first);
  }
}

TEST_F(BrowseTagfileTest, CrReturnsTheMarkedTagline) {
  WriteTagfile("t.txt", NumberedTaglines(30));
  PressScan(Scan::Down, 2);
  backend_.Type("\r");
  EXPECT_EQ(TagLevel("t.txt"), "Tagline 3");
  EXPECT_EQ(backend_.KeysRead(), 3);
}

// Ctrl-C ends the list as ESC does.
TEST_F(BrowseTagfileTest, EscReturnsNothingAndGivesTheAttributeAndCursorBack) {
  for (const char* key : {"\x1b", "\x03"}) {
    SCOPED_TRACE(static_cast<int>(key[0]));
    WriteTagfile("t.txt", NumberedTaglines(30));
    Console& console = run_.Console;
    // Started before the two values below are set, since the browser saves attribute and cursor
    // only after its own EnsureFullScreen.
    EnsureFullScreen(console);
    console.Screen.CurrentAttr = 0x1F;
    SetCursorShape(console, 0x0C0D);
    BrowserState state;
    backend_.Type(key);
    PressScan(Scan::Down);  // never read
    EXPECT_EQ(Browse(state, "t.txt"), "");
    EXPECT_EQ(backend_.KeysRead(), 1);
    EXPECT_EQ(console.Screen.CurrentAttr, 0x1F);
    EXPECT_EQ(GetCursorShape(console), 0x0C0D);
    // Hidden while the list was shown.
    EXPECT_NE(backend_.Frames().back().CursorShape & 0x2000, 0);
    EXPECT_EQ(state.List, nullptr);
    // The window stays on the screen.
    EXPECT_EQ(RowPicture(Shown(), 3, 6, 14), "Tagline 1");
    // Drops the unread Down and the old frames, so that the next round counts its keys from 0.
    backend_ = ScriptedBackend();
  }
}

TEST_F(BrowseTagfileTest, CrOnAnEmptyListEndsWithNoTagline) {
  // Blank lines make no taglines. Current is still 1 while Count is 0, so the range check in
  // Result is what keeps CR from reading a slot that is not there.
  WriteBytes("t.txt", "\r\n\r\n");
  backend_.Type("\r");
  EXPECT_EQ(TagLevel("t.txt"), "");
  EXPECT_EQ(backend_.KeysRead(), 1);
}

TEST_F(BrowseTagfileTest, AMissingTagfileShowsTheFailureScreen) {
  // A directory of that name must count as no tagfile.
  std::filesystem::create_directory("folder.txt");
  // 3 + 70 + 12 = 85 characters: after "..." 77 cells are left, so the first 8 characters go.
  const std::string long_name = "/a/" + std::string(70, 'f') + "/tagfile.txt";
  const struct {
    std::string Name;
    std::string NameRow;
  } cases[] = {
      {"missing.txt", std::string(24, ' ') + "missing.txt"},
      {"folder.txt", std::string(24, ' ') + "folder.txt"},
      {"", ""},
      // As far left as it needs; longer than the row, its end after "...".
      {std::string(60, 'n'), std::string(20, ' ') + std::string(60, 'n')},
      {long_name, "..." + long_name.substr(long_name.size() - 77)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The first key closes the failure screen; CR must stay unread.
    ScriptedBackend keys({KeyPair{'x', 0}, KeyPair{'\r', 0}});
    ::Run fresh(keys);
    UseBuiltInSettings(fresh);
    fresh.NestingDepth = 1;
    BrowserState state;
    SetTagfile(state, c.Name);
    EXPECT_EQ(BrowseTagfile(fresh, state, tagging_.Nested).Text.Str(), "");
    EXPECT_EQ(keys.KeysRead(), 1);
    const Screen& shown = keys.Frames().back();
    EXPECT_EQ(RowPicture(shown, 12), FullRow(std::string(24, ' ') + "KELMO: Tagfile not found"));
    EXPECT_EQ(RowPicture(shown, 13), FullRow(c.NameRow));
    EXPECT_EQ(RowPicture(shown, 14), FullRow(std::string(24, ' ') + "kelmo --init writes a starter one"));
    for (int row = 1; row <= 25; ++row)
      if (row < 12 || row > 14) {
        EXPECT_EQ(RowPicture(shown, row), std::string(80, ' ')) << row;
      }
    // Cleared and written in the attribute in force, which the browser leaves alone.
    EXPECT_EQ(shown.At(1, 1).Attr, 7);
    EXPECT_EQ(shown.At(25, 12).Attr, 7);
    // The level returns before CursorHide, so the cursor was never hidden.
    EXPECT_EQ(fresh.Console.Screen.CursorShape, 0x8607);
  }
}

// Shuffle is handled before the file check and before the full screen starts, hence no screen and
// no key. The shuffle file holds one tagline, which makes the random pick predictable.
TEST_F(BrowseTagfileTest, WithShuffleAMissingTagfileIsNotNeededWhenAShuffleFileMatches) {
  WriteTagfile("a.tag", {"from the shuffle file"});
  Set(kShuffle, "yes");
  EXPECT_EQ(TagLevel("missing.txt"), "from the shuffle file");
  EXPECT_FALSE(backend_.FullScreenStarted());
  EXPECT_EQ(backend_.KeysRead(), 0);
}

TEST_F(BrowseTagfileTest, WithoutMemoryForTheListTheFailureScreenIsShown) {
  WriteTagfile("t.txt", NumberedTaglines(3));
  refused_list_blocks = 1;
  backend_.Type("x\r");
  BrowserState state;
  EXPECT_EQ(Browse(state, "t.txt"), "");
  // Reset before the checks, so that later lists get their memory again.
  refused_list_blocks = 0;
  EXPECT_EQ(backend_.KeysRead(), 1);
  EXPECT_EQ(state.List, nullptr);
  EXPECT_EQ(RowPicture(backend_.Frames().back(), 12), FullRow(std::string(24, ' ') + "KELMO: Not enough memory"));
  EXPECT_EQ(backend_.Frames().back().At(25, 12).Attr, 7);
}

TEST_F(BrowseTagfileTest, RandomPickNeverMarksADotsLine) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 10; ++i) lines.push_back("...[nested" + std::to_string(i) + ".txt]");
  for (int i = 1; i <= 5; ++i) lines.push_back("plain " + std::to_string(i));
  WriteTagfile("t.txt", lines);
  // Ten of the fifteen lines start with dots. A pick among all of them would be plain one time in
  // three, so a single round could pass by luck; thirty hardly can.
  for (int round = 0; round < 30; ++round) {
    ScriptedBackend keys({KeyPair{'r', 0}});
    ::Run fresh(keys);
    UseBuiltInSettings(fresh);
    fresh.NestingDepth = 1;
    BrowserState state;
    SetTagfile(state, "t.txt");
    const TaglineText picked = BrowseTagfile(fresh, state, tagging_.Nested).Text;
    EXPECT_TRUE(picked.View().starts_with("plain ")) << picked.Str();
    EXPECT_EQ(keys.KeysRead(), 1);
  }
}

TEST_F(BrowseTagfileTest, RandomPickWithNothingToChooseLeavesTheBrowserAsItWas) {
  // Two ways to have no candidate: only lines that start with dots, whether or not they name a
  // file, and no lines at all.
  for (const std::vector<std::string>& lines :
       {std::vector<std::string>{"... and so on", "...[x.txt]"}, std::vector<std::string>{}}) {
    WriteTagfile("t.txt", lines);
    ScriptedBackend keys({KeyPair{0, Scan::Down}, KeyPair{'r', 0}, KeyPair{'R', 0}});
    ::Run fresh(keys);
    UseBuiltInSettings(fresh);
    fresh.NestingDepth = 1;
    BrowserState state;
    SetTagfile(state, "t.txt");
    EXPECT_EQ(BrowseTagfile(fresh, state, tagging_.Nested).Text.Str(), "");
    EXPECT_EQ(keys.KeysRead(), 4);  // the keys, then ESC
    // Down moves to 2 when there are two lines, and r and R must leave it there; an empty list
    // keeps the starting 1.
    EXPECT_EQ(state.Current, lines.empty() ? 1 : 2);
  }
}

}  // namespace
