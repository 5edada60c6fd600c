#include "browser/nested_tagfile.h"

#include "support/browser_test.h"
#include "support/screen_picture.h"
#include "text/cp437.h"

namespace {

class NestedTagfileTest : public BrowserTest {
 protected:
  NestedTagfileTest() {
    WriteTagfile("outer.txt", {"outer 1", "...[inner.txt] more sayings", "outer 3"});
    WriteTagfile("inner.txt", {"inner 1", "inner 2"});
  }

  // The frames in which a row shows `text` from column 6 on.
  int FramesShowing(int row, std::string_view text) const {
    int n = 0;
    for (const Screen& shown : backend_.Frames())
      if (RowPicture(shown, row, 6, 5 + static_cast<int>(text.size())) == text) ++n;
    return n;
  }
};

TEST_F(NestedTagfileTest, TheNameIsTheTextInTheFirstBracketsWhenTheFileExists) {
  const std::pair<const char*, const char*> cases[] = {
      {"...[inner.txt]", "inner.txt"},
      {"... [inner.txt] and a comment ]", "inner.txt"},
      {"...[INNER.TXT]", "INNER.TXT"},
      {"...[inner.txt", ""},
      {"...inner.txt]", ""},
      {"...][inner.txt", ""},
      {"...[missing.txt]", ""},
      {"...[]", ""},
      {"...[.]", ""},
  };
  for (const auto& [line, name] : cases) EXPECT_EQ(NestedTagfileName(run_, line), name) << line;
}

TEST_F(NestedTagfileTest, TheNameIsLookedUpAsWrittenBeforeAnyCaseVariant) {
  // A rival whose name sorts first among the case variants.
  WriteTagfile("INNER.TXT", {"rival 1"});
  WriteTagfile("Only.txt", {"only 1"});
  WriteTagfile("outer.txt", {"...[inner.txt]", "...[INNER.TXT]", "...[ONLY.TXT]"});
  const std::pair<int, const char*> cases[] = {{0, "inner 1"}, {1, "rival 1"}, {2, "only 1"}};
  for (const auto& [downs, first_row] : cases) {
    SCOPED_TRACE(first_row);
    PressScan(Scan::Down, downs);
    backend_.Type("\r\r");  // opens the nested list, takes its first tagline
    tagging_.Written.clear();
    run_.DoneFlag = false;
    EXPECT_EQ(TagLevel("outer.txt"), first_row);
  }
}

TEST_F(NestedTagfileTest, EscInTheNestedListGoesBackToTheOuterListWithTheSameMark) {
  PressScan(Scan::Down);
  backend_.Type("\r");  // opens inner.txt
  PressScan(Scan::Down);
  backend_.Type("\x1b");  // back to outer.txt
  BrowserState state;
  EXPECT_EQ(Browse(state, "outer.txt"), "");
  ASSERT_EQ(backend_.KeysRead(), 5);

  // The nested window over the outer one: same place, no clearing, no shadow of its own.
  const Screen& nested = backend_.Frames()[3];
  EXPECT_EQ(RowPicture(nested, 3, 6, 12), "inner 1");
  EXPECT_EQ(RowPicture(nested, 4, 6, 12), "inner 2");
  EXPECT_EQ(nested.At(6, 4).Attr, 96);
  EXPECT_EQ(RowPicture(nested, 5, 5, 34), "#" + std::string(29, '='));
  EXPECT_EQ(RowPicture(nested, 5, 35, 45), " inner.txt ");
  EXPECT_EQ(RowPicture(nested, 6, 5, 12), "#=======");  // the outer frame's bottom stays
  EXPECT_EQ(nested.At(77, 10).Char, Cp437Glyph(219));

  // Back: the outer frame and rows, the mark on the nested line.
  const Screen& back = backend_.Frames()[4];
  EXPECT_EQ(RowPicture(back, 4, 6, 19), "...[inner.txt]");
  EXPECT_EQ(back.At(6, 4).Attr, 96);
  EXPECT_EQ(RowPicture(back, 6, 35, 45), " outer.txt ");
  EXPECT_EQ(state.Current, 2);
  EXPECT_EQ(tagging_.Deepest, 2);
  EXPECT_EQ(run_.NestingDepth, 0);
}

TEST_F(NestedTagfileTest, ATaglineChosenInTheNestedListEndsEveryLevel) {
  PressScan(Scan::Down);
  backend_.Type("\r");
  PressScan(Scan::Down);
  backend_.Type("\r");
  EXPECT_EQ(TagLevel("outer.txt"), "inner 2");
  EXPECT_EQ(tagging_.Written, std::vector<std::string>{"inner 2"});
  // The outer level ends without another key.
  EXPECT_EQ(backend_.KeysRead(), 4);
  EXPECT_TRUE(run_.DoneFlag);
}

TEST_F(NestedTagfileTest, AfterTheNestedLevelTheListIsReadAgainFromTheFile) {
  // A nested level that changes the outer tagfile, as a store there could.
  NestedLevel rewriting = [](::Run&, std::string_view, std::string_view) {
    WriteTagfile("outer.txt", {"new 1", "...[inner.txt]", "new 3", "new 4"});
  };
  PressScan(Scan::Down);
  backend_.Type("\r");
  BrowserState state;
  SetTagfile(state, "outer.txt");
  run_.NestingDepth = 1;
  run_.Stack = MarkStack();
  run_.StackBase = FreeStackRoom(run_.Stack);
  EXPECT_EQ(BrowseTagfile(run_, state, rewriting).Text.Str(), "");
  EXPECT_EQ(state.Count, 4);
  EXPECT_EQ(state.Current, 2);
  const Screen& back = backend_.Frames().back();
  EXPECT_EQ(RowPicture(back, 3, 6, 10), "new 1");
  EXPECT_EQ(RowPicture(back, 5, 6, 10), "new 3");
}

TEST_F(NestedTagfileTest, ANameThatCannotBeFoundIsShownOnTheMarkedRow) {
  WriteTagfile("outer.txt", {"outer 1", "...[missing.txt]", "... no brackets"});
  PressScan(Scan::Down);
  backend_.Type("\rx");
  PressScan(Scan::Down);
  backend_.Type("\rx");
  BrowserState state;
  EXPECT_EQ(Browse(state, "outer.txt"), "");
  ASSERT_EQ(backend_.KeysRead(), 7);
  const std::string message = std::string(19, ' ') + ">>> Can't find this tagfile <<<" + std::string(20, ' ');
  EXPECT_EQ(RowPicture(backend_.Frames()[2], 4, 6, 75), message);
  EXPECT_EQ(backend_.Frames()[2].At(6, 4).Attr, 78);
  EXPECT_EQ(RowPicture(backend_.Frames()[3], 4, 6, 21), "...[missing.txt]");
  EXPECT_EQ(RowPicture(backend_.Frames()[5], 5, 6, 75), message);
  EXPECT_EQ(tagging_.Deepest, 0);
}

// Each CR on the line opens the same file one level deeper, until the stack
// budget refuses: the chain ends with a message, never with the stack.
TEST_F(NestedTagfileTest, ATagfileThatNamesItselfStopsAtTheStackBudget) {
  WriteTagfile("self.txt", {"...[self.txt] myself again", "plain"});
  backend_.Type(std::string(300, '\r'));
  EXPECT_EQ(TagLevel("self.txt"), "");
  const std::string message = std::string(19, ' ') + ">>> Too many nested tagfiles <<<" + std::string(19, ' ');
  EXPECT_GT(FramesShowing(3, message), 0);
  EXPECT_GT(tagging_.Deepest, 2);
  EXPECT_LT(tagging_.Deepest, 300);
  EXPECT_TRUE(tagging_.Written.empty());
  EXPECT_EQ(run_.NestingDepth, 0);
}

}  // namespace
