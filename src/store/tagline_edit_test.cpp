/*
 * Edits real files in a scratch folder and compares every byte left on disk. Read takes a file's
 * stamp, lines and line places in one pass; a change built from one of those places then goes to
 * ChangeTaglineLine together with that stamp. The tests differ in what happens between the read
 * and the change: nothing, a rewrite, a removal, a second name or an earlier delete. A refused
 * change has to leave the file as it was found.
 */
#include "store/tagline_edit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/files.h"
#include "support/scratch_folder.h"

namespace {

// The file read as a list reads it: its stamp, and each non-empty line with
// its place.
struct ReadBack {
  FileStamp ReadAs;
  // Lines[i] and Places[i] describe the same line, so both vectors must grow together.
  std::vector<std::string> Lines;
  std::vector<LinePlace> Places;
};

ReadBack Read(const std::string& name) {
  ReadBack read;
  TextFileReader file(name, "Test");
  read.ReadAs = StampOf(file.OpenedAs());
  while (!file.AtEnd()) {
    const TextLine line = file.ReadLine();
    // Empty lines take no index: in "a\r\n\r\nb\r\n\r\n" index 1 is "b".
    if (line.empty()) continue;
    read.Lines.emplace_back(line.View());
    read.Places.push_back(file.LastLinePlace());
  }
  return read;
}

LineChanged Delete(const std::string& name, const ReadBack& read, int i) {
  // At most the first 70 bytes, so a longer line is checked by its beginning but deleted whole.
  const std::string shown = read.Lines[i].substr(0, 70);
  return ChangeTaglineLine(name, read.ReadAs, DeletingLine(read.Places[i], shown), "DeleteTagline");
}

struct EditCase {
  const char* What;
  std::string Before;
  int Line;              // 0-based among the non-empty lines
  const char* Replaced;  // nullptr: deleted
  std::string After;
};

const std::string kLong(300, 'x');
// Its CR the last byte of the reader's first block, its LF the first of the next.
const std::string kBlockLong(kTextBlockSize - 1, 'y');

TEST(TaglineEdit, DeletesOrReplacesTheLineAndKeepsEveryOtherByte) {
  // Two traced: "a\rb\rc" loses bytes 2 and 3, "b" and its CR, which leaves "a\rc"; in "b\x1a
  // tail" the line ends before the byte 26, so only "b" goes.
  const EditCase cases[] = {
      {"CR LF", "a\r\nb\r\nc\r\n", 1, nullptr, "a\r\nc\r\n"},
      {"LF", "a\nb\nc\n", 0, nullptr, "b\nc\n"},
      {"a lone CR", "a\rb\rc", 1, nullptr, "a\rc"},
      {"a long line deleted whole", "a\n" + kLong + "\nc\n", 1, nullptr, "a\nc\n"},
      {"a long line kept", "a\n" + kLong + "\nc\n", 2, nullptr, "a\n" + kLong + "\n"},
      {"the last line without a line end", "a\r\nb", 1, nullptr, "a\r\n"},
      {"empty lines around stay", "a\r\n\r\nb\r\n\r\n", 1, nullptr, "a\r\n\r\n\r\n"},
      {"what follows a byte 26", "a\r\nb\x1a tail\r\nmore", 1, nullptr, "a\r\n\x1a tail\r\nmore"},
      {"after a byte-order mark",
       "\xEF\xBB\xBF"
       "a\nb\n",
       0, nullptr,
       "\xEF\xBB\xBF"
       "b\n"},
      {"after a CR LF split between blocks", kBlockLong + "\r\nb\r\nc", 1, nullptr, kBlockLong + "\r\nc"},
      {"a line longer than a block", kBlockLong + "\r\nb\r\n", 0, nullptr, "b\r\n"},
      {"a repeat: only the marked copy", "same\r\nsame\r\nsame\r\n", 1, nullptr, "same\r\nsame\r\n"},
      {"replaced, CR LF", "a\r\nb\r\nc\r\n", 1, "longer text", "a\r\nlonger text\r\nc\r\n"},
      {"replaced, LF, last line", "a\nb", 1, "B", "a\nB"},
      {"replaced before a byte 26",
       "a\nb\x1a"
       "c\n",
       1, "bee",
       "a\nbee\x1a"
       "c\n"},
  };
  for (const EditCase& c : cases) {
    ScratchFolder dir;
    dir.Write("tags", c.Before);
    const ReadBack read = Read("tags");
    // Ends the test before the indexing below could run past the lines read.
    ASSERT_LT(static_cast<std::size_t>(c.Line), read.Lines.size()) << c.What;
    // Needs a name: the change keeps only a view of these bytes, and a temporary would be gone
    // before ChangeTaglineLine compares them.
    const std::string shown = read.Lines[c.Line].substr(0, 70);
    const LineChange change =
        c.Replaced ? ReplacingLine(read.Places[c.Line], shown, c.Replaced) : DeletingLine(read.Places[c.Line], shown);
    EXPECT_EQ(ChangeTaglineLine("tags", read.ReadAs, change, "Test"), LineChanged::Done) << c.What;
    EXPECT_EQ(dir.Read("tags"), c.After) << c.What;
  }
}

TEST(TaglineEdit, AFileChangedSinceItWasReadIsLeftAlone) {
  ScratchFolder dir;
  dir.Write("tags", "a\r\nb\r\nc\r\n");
  const ReadBack read = Read("tags");
  // Saved by an editor: another line before the marked one, the same size.
  dir.Write("tags", "x\r\na\r\nb\r\n");
  // Both versions are 9 bytes long, so size alone shows nothing; the line at index 1 was "b" and
  // its place now holds "a".
  EXPECT_EQ(Delete("tags", read, 1), LineChanged::FileChanged);
  EXPECT_EQ(dir.Read("tags"), "x\r\na\r\nb\r\n");
  // Gone altogether.
  unlink("tags");
  EXPECT_EQ(Delete("tags", read, 1), LineChanged::FileChanged);
  // The refused delete must not create the file again.
  EXPECT_FALSE(dir.Exists("tags"));
}

TEST(TaglineEdit, ALineThatNoLongerHoldsItsTextIsLeftAlone) {
  ScratchFolder dir;
  dir.Write("tags", "a\r\nb\r\n");
  const ReadBack read = Read("tags");
  // The stamp as read, but the line's text is not what the list shows.
  EXPECT_EQ(ChangeTaglineLine("tags", read.ReadAs, DeletingLine(read.Places[1], "c"), "Test"),
            LineChanged::FileChanged);
  EXPECT_EQ(dir.Read("tags"), "a\r\nb\r\n");
}

TEST(TaglineEdit, AHardLinkedFileIsChangedInPlaceSoEveryNameSeesIt) {
  ScratchFolder dir;
  dir.Write("tags", "a\r\nb\r\nc\r\n");
  // Linked before the read, because a new link updates the file's change time, which is part of
  // the stamp.
  ASSERT_EQ(link("tags", "other"), 0);
  const ReadBack read = Read("tags");
  EXPECT_EQ(Delete("tags", read, 0), LineChanged::Done);
  EXPECT_EQ(dir.Read("tags"), "b\r\nc\r\n");
  // Replacing the file under one name would leave the old bytes under this one.
  EXPECT_EQ(dir.Read("other"), "b\r\nc\r\n");
}

TEST(TaglineEdit, TheSecondOfTwoDeletesOfOneReadFindsTheFileChanged) {
  ScratchFolder dir;
  dir.Write("tags", "a\r\nb\r\nc\r\n");
  const ReadBack read = Read("tags");
  EXPECT_EQ(Delete("tags", read, 0), LineChanged::Done);
  // The stamp is stale after the first delete, and place 0 now holds "b", which must survive.
  EXPECT_EQ(Delete("tags", read, 0), LineChanged::FileChanged);
  EXPECT_EQ(dir.Read("tags"), "b\r\nc\r\n");
}

}  // namespace
