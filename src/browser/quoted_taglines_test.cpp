/*
 * Checks the parsing of quoted taglines at two levels: a table of single lines goes through
 * QuotedTagline, then small message files go through ReadQuotedTaglines. The table fixes what
 * counts as a quote and when a surrounding mark comes off. The file tests add what only a whole
 * message shows: line numbers, order, and the character set decided before the marks are stripped.
 */
#include "browser/quoted_taglines.h"

#include <gtest/gtest.h>

#include "support/scratch_folder.h"

namespace {

// A lone "*" stays because a mark needs two ends, while "**" leaves nothing and gives none. The
// test for a leading "..." runs after the mark is removed, so "*...and the rest*" is refused too.
TEST(QuotedTagline, WhatALineQuotes) {
  const struct {
    const char* Line;
    const char* Quoted;  // nullptr: none
    Charset Set = Charset::Utf8;
  } cases[] = {
      {"> ... *Never trust a computer you can't lift*", "Never trust a computer you can't lift"},
      {">... +Back in five minutes (maybe).+", "Back in five minutes (maybe)."},
      {">> ... *Two deep*", "Two deep"},
      {"> > > ... *Three deep, blanks between*", "Three deep, blanks between"},
      {"  > ... *Indented*", "Indented"},
      {"| ... *A bar*", "A bar"},
      {"|> | ... *Bars and marks mixed*", "Bars and marks mixed"},
      {"> ... No mark at all", "No mark at all"},
      {"> ... *Trailing blanks after the mark*   \t", "Trailing blanks after the mark"},
      {"> ... * Blanks inside the mark *", "Blanks inside the mark"},
      {"> ... ✱A mark of three bytes✱", "A mark of three bytes"},
      {"> ... ■Ends differ+", "■Ends differ+"},
      {"> ... (parenthesised)", "(parenthesised)"},
      {"> ... xLetters are no markx", "xLetters are no markx"},
      {"> ... 1Nor digits1", "1Nor digits1"},
      {"> ... äUmlauts neitherä", "äUmlauts neitherä"},
      {"> ... *", "*"},
      {"> ... \xFEGr\x81\xE1"
       "e\xFE",
       "Gr\x81\xE1"
       "e",
       Charset::Cp437},
      {"> ... \xFEGr\x81\xE1"
       "e+",
       "\xFEGr\x81\xE1"
       "e+",
       Charset::Cp437},
      // Only looks like one.
      {"> ...and then", nullptr},
      {"> ..", nullptr},
      {"... *Not quoted*", nullptr},
      {"x> ... *Text before the mark*", nullptr},
      {">  ... *Two blanks are quoting, one dot too few* ", "Two blanks are quoting, one dot too few"},
      {"> .... *Four dots*", nullptr},
      {"> ... ", nullptr},
      {"> ... **", nullptr},
      {"> ... *   *", nullptr},
      {"> ... ...[other.txt] a nested tagfile", nullptr},
      {"> ... *...and the rest*", nullptr},
      {"", nullptr},
      {">", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    const std::optional<std::string> quoted = QuotedTagline(c.Line, c.Set);
    // The streamed *quoted is evaluated only on failure, when there is a value; value_or turns a
    // missing one into an ordinary mismatch.
    if (c.Quoted == nullptr)
      EXPECT_FALSE(quoted.has_value()) << *quoted;
    else
      EXPECT_EQ(quoted.value_or("(none)"), c.Quoted);
  }
}

TEST(ReadQuotedTaglines, EveryQuotedOneInOrderInTheMessagesSet) {
  ScratchFolder folder;
  const std::string reply =
      "Hi Ann,\r\n\r\n> On Monday you wrote:\r\n> ... *First*\r\n>\r\n>> ... +Second+\r\n"
      "Thanks!\r\n... *My own, not quoted*";
  WriteBytes("reply.txt", reply);
  const QuotedTaglines found = ReadQuotedTaglines("reply.txt", {});
  // ASSERT stops the test here, since the indexing below needs both entries.
  ASSERT_EQ(found.Taglines.size(), 2u);
  EXPECT_EQ(found.Taglines[0].Line, 4);
  EXPECT_EQ(found.Taglines[0].Text, "First");
  EXPECT_EQ(found.Taglines[1].Line, 6);
  EXPECT_EQ(found.Taglines[1].Text, "Second");

  // A CP437 message: its mark is one byte, the same at both ends.
  WriteBytes("cp437.txt",
             "> ... \xFEGr\x81\xE1"
             "e\xFE\r\n");
  const QuotedTaglines cp437 = ReadQuotedTaglines("cp437.txt", {});
  EXPECT_EQ(cp437.Set, Charset::Cp437);
  ASSERT_EQ(cp437.Taglines.size(), 1u);
  // The literal is split because a hex escape takes in every hex digit after it, and "e" is one.
  EXPECT_EQ(cp437.Taglines[0].Text,
            "Gr\x81\xE1"
            "e");

  WriteBytes("none.txt", "Hello\n> ...and then\n");
  EXPECT_TRUE(ReadQuotedTaglines("none.txt", {}).Taglines.empty());
  // Compared byte for byte, so a changed line ending would show as well.
  EXPECT_EQ(ReadBytes("reply.txt"), reply);
}

}  // namespace
