/*
 * Runs loading, cutting, storing and deleting against files on disk and compares the lists and the
 * file bytes exactly. The usual path is to write a file, open it into a fresh BrowserState and
 * read the list back; the store tests then add a tagline to the list, raise Count by hand and call
 * StoreTagfile. A replaced no-throw operator new makes a list allocation fail on demand. Expected
 * failures go through ErrorCodeOf, which gives the error's code and, where asked, its location.
 */
#include "browser/tagline_list.h"

#include <sys/stat.h>

#include <cstdio>
#include <new>
#include <optional>
#include <string>

#include "browser/browser_state.h"
#include "support/browser_test.h"
#include "support/child_process.h"

// How many of the next list allocations to refuse. The operator below counts it down, so a refusal
// ends by itself and a later OpenTagfile in the same test can succeed.
std::atomic<int> refused_list_blocks{0};

// The no-throw allocation is the list's memory test; refusing its block here
// is the only way to see that test fail. Every other allocation goes on to
// the ordinary operator new, so a sanitizer still pairs it with its delete.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // The size picks out the TaglineList object that OpenTagfile allocates. The blocks its Add grows
  // hold at least 256 elements, so they are larger and pass through.
  if (size == sizeof(TaglineList) && refused_list_blocks > 0) {
    --refused_list_blocks;
    return nullptr;
  }
  // This form of new is noexcept: a bad_alloc leaving it would end the process, so it becomes the
  // null pointer the caller tests for.
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

namespace {

// Copies each tagline into a string of its own, because a view into the list is valid only until
// the list next grows.
std::vector<std::string> Taglines(const BrowserState& state) {
  std::vector<std::string> lines;
  for (int i = 0; i < state.Count; ++i) lines.push_back(std::string((*state.List)[i]));
  return lines;
}

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

std::string ManyLines(int n) {
  std::string bytes;
  for (int i = 1; i <= n; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  return bytes;
}

// One tagfile's bytes and the taglines expected from them; What names the case in a failure
// message.
struct LoadCase {
  const char* What;
  std::string Bytes;
  std::vector<std::string> Taglines;
};

// The files for the load test, each small enough to show one rule: line ends, lines that say
// nothing, the cut at 70, binary files, byte 26 and the limit on the count.
std::vector<LoadCase> LoadCases() {
  using namespace std::string_literals;
  std::vector<std::string> first_920;
  for (int i = 1; i <= 920; ++i) first_920.push_back("line " + std::to_string(i));
  std::string long_lines;
  std::vector<std::string> long_heads;
  for (char c : {'a', 'b', 'c'}) {
    long_lines += Repeat(c, 10'000) + "\r\n";
    long_heads.push_back(Repeat(c, 70));
  }
  // Bytes that hold a NUL need the s suffix: a plain literal would become a string only up to its
  // first NUL, and the case would test another file.
  return {
      {"an empty line between two is skipped", "a\r\n\r\nb\r\n", {"a", "b"}},
      {"the last line needs no line end", "a\r\nb", {"a", "b"}},
      {"CR alone ends a line", "a\rb\r", {"a", "b"}},
      {"LF ends a line", "a\nb\r\n", {"a", "b"}},
      {"LF-only lines, each cut to 70", Repeat('x', 3) + "\n\n" + Repeat('y', 200) + "\n", {"xxx", Repeat('y', 70)}},
      {"LF CR is two line ends", "a\n\rb", {"a", "b"}},
      {"a line of blanks, tabs or no-break spaces says nothing", "   \r\n\t \r\n\xC2\xA0\r\n\xFF\r\nx\r\n", {"x"}},
      {"a ruler says nothing; a smiley does", "*\r\n--\r\n  =====  \r\n:-)\r\n", {":-)"}},
      {"a line of 100 keeps its first 70", Repeat('q', 100) + "\r\n", {Repeat('q', 70)}},
      {"lines of 10,000 bytes: the rest of each is dropped", long_lines, long_heads},
      {"a NUL byte makes the file binary: no tagline", "a\0b\r\nc\r\n"s, {}},
      {"a NUL byte past the first 8,192 is a character",
       Repeat('x', 8190) + "\r\na\0b\r\n"s,
       {Repeat('x', 70), "a\0b"s}},
      {"byte 26 in the middle ends the text",
       "a\r\nb\x1a"
       "c\r\nd\r\n",
       {"a", "b"}},
      {"an empty file", "", {}},
      {"only empty lines", "\r\n\r\n\r\n", {}},
      {"empty lines of every line end", "\r\n\r\n\n\r\r\n", {}},
      {"\"...\" alone is a ruler, \"...[x.txt]\" a tagline", "...\r\n...[x.txt]\r\n", {"...[x.txt]"}},
      {"10,000 lines: the first 920 are read", ManyLines(10'000), first_920},
  };
}

class TaglineListTest : public BrowserTest {};

// Each case gets a state of its own, so nothing listed from the file before can pass for a result
// of this one.
TEST_F(TaglineListTest, LoadFollowsTheTagfileRules) {
  for (const LoadCase& c : LoadCases()) {
    SCOPED_TRACE(c.What);
    WriteBytes("t.txt", c.Bytes);
    BrowserState state;
    ASSERT_TRUE(OpenTagfile(state, "t.txt"));
    EXPECT_EQ(state.Count, static_cast<int>(c.Taglines.size()));
    EXPECT_EQ(Taglines(state), c.Taglines);
  }
}

// Fortune files and their look-alikes: what each small file lists.
TEST_F(TaglineListTest, FortuneFilesListTheirEntriesOfOneLine) {
  using namespace std::string_literals;
  // Fortune is checked beside the taglines because the list alone can look the same either way:
  // "one", "two", "three" comes out of a fortune file and of a tagfile with one divider.
  struct Case {
    const char* What;
    std::string Bytes;
    bool Indexed;  // a NAME.dat beside it
    std::vector<std::string> Taglines;
    bool Fortune;
  };
  // An entry of three lines, which a fortune file's list leaves out. Were the file taken for a
  // tagfile, its lines would appear as taglines, so it also shows which reading won.
  const std::string quote = "A long quote\nthat goes on\n  -- Someone\n";
  const Case cases[] = {
      {"% between entries, LF", "one\n%\n" + quote + "%\ntwo\n%\nthree\n", false, {"one", "two", "three"}, true},
      {"%% between entries, CR LF",
       "one\r\n%%\r\ntwo\r\n%%\r\nA\r\nB\r\n%%\r\nthree\r\n%%\r\n",
       false,
       {"one", "two", "three"},
       true},
      {"CR LF and LF mixed", "one\r\n%\ntwo\n%\r\nthree\r%\r\n", false, {"one", "two", "three"}, true},
      {"blank entries and blank lines around a one-line entry",
       "%\n\n%\n   \n%\n\n  padded \n\n%\nlast",
       false,
       {"  padded ", "last"},
       true},
      {"a ruler as an entry's one line is none", "%\n-----\n%\nreal\n%\n", false, {"real"}, true},
      {"an index beside: one separator is enough", "one\n%\ntwo\n", true, {"one", "two"}, true},
      {"an index beside a file of one entry of two lines", "one\ntwo\n", true, {}, true},
      {"a tagfile with one %% divider is a tagfile",
       "one\r\ntwo\r\n%%\r\nthree\r\n",
       false,
       {"one", "two", "three"},
       false},
      {"three separators among more than 30 lines: a tagfile",
       [] {
         std::string bytes;
         for (int i = 1; i <= 31; ++i) bytes += "line " + std::to_string(i) + "\n" + (i % 10 == 0 ? "%\n" : "");
         return bytes;
       }(),
       false,
       [] {
         std::vector<std::string> lines;
         for (int i = 1; i <= 31; ++i) lines.push_back("line " + std::to_string(i));
         return lines;
       }(),
       false},
      {"\"% \" with a blank is no separator", "a\n% \nb\n% \nc\n% \n", false, {"a", "b", "c"}, false},
      {"byte 26 ends the text",
       "one\n%\ntwo\n%\nthree\n%\nfour\x1a\nA\nB\n%\nfive\n%\n",
       false,
       {"one", "two", "three", "four"},
       true},
      {"a NUL: binary, nothing", "one\n%\ntwo\0\n%\nthree\n%\n"s, false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // An index left by the case before would make this file count as indexed too.
    std::filesystem::remove("t.txt.dat");
    WriteBytes("t.txt", c.Bytes);
    // LoadTagfile asks only whether a regular file of this name is there; the bytes in it play no
    // part in the result.
    if (c.Indexed) WriteBytes("t.txt.dat", "\0\0\0\x02"s);
    BrowserState state;
    ASSERT_TRUE(OpenTagfile(state, "t.txt"));
    EXPECT_EQ(Taglines(state), c.Taglines);
    EXPECT_EQ(state.Fortune, c.Fortune);
  }
}

// A list holds MaxTaglines taglines; of a fortune file, its first so many
// entries of one line.
TEST_F(TaglineListTest, MaxTaglinesSetsHowManyTaglinesAListHolds) {
  // Numbers outside the bounds take the nearer one: 0 and -7 become 1, 99999999999 becomes
  // 1,000,000. "many" and the empty value are no numbers and give the default, 920.
  const std::pair<std::string, int> settings[] = {{"920", 920},  {"1500", 1500}, {"0", 1},
                                                  {"-7", 1},     {"5", 5},       {"99999999999", 1'000'000},
                                                  {"many", 920}, {"", 920}};
  WriteBytes("t.txt", ManyLines(2000));
  for (const auto& [value, count] : settings) {
    SCOPED_TRACE(value);
    Set(kMaxTaglines, value);
    EXPECT_EQ(MaxTaglinesOf(run_), count);
    BrowserState state;
    ASSERT_TRUE(OpenTagfile(state, "t.txt", ListRulesOf(run_)));
    // The file has 2,000 lines, so a limit of 1,000,000 lists 2,000 of them and a limit of 5 lists
    // 5.
    EXPECT_EQ(state.Count, std::min(count, 2000));
  }
  // Entries of two lines and of one line take turns. The limit counts those of one line alone, so
  // tagline 1259 is "saying 1259", although it is the 2,518th entry of the file.
  std::string fortune;
  for (int i = 1; i <= 1300; ++i)
    fortune += "entry " + std::to_string(i) + "\nand more\n%\nsaying " + std::to_string(i) + "\n%\n";
  WriteBytes("f.txt", fortune);
  Set(kMaxTaglines, "1259");
  BrowserState state;
  ASSERT_TRUE(OpenTagfile(state, "f.txt", ListRulesOf(run_)));
  // Stops the test here if the count is wrong, as the next line reads index 1258 without a bounds
  // check.
  ASSERT_EQ(state.Count, 1259);
  EXPECT_EQ(std::string((*state.List)[1258]), "saying 1259");
}

// The cut counts characters and KeptBytes gives the bytes they take: 70 characters of two bytes
// are 140, of three bytes 210, of four bytes 280, while a CP437 character is one byte.
TEST_F(TaglineListTest, LoadCutsAt70CharactersOfTheFilesSet) {
  struct Case {
    const char* What;
    std::string Line;  // 100 characters
    std::size_t KeptBytes;
    Charset List, Typing;
  };
  // Two characters of one length in turn: one repeated would be a ruler.
  auto hundred = [](std::string_view one, std::string_view other) {
    std::string line;
    // Fifty pairs make the 100 characters, 30 more than a tagline keeps.
    for (int i = 0; i < 50; ++i) line += std::string(one) + std::string(other);
    return line;
  };
  const Case cases[] = {
      {"2-byte characters", hundred("\xC3\xA4", "\xC3\xB6"), 140, Charset::Utf8, Charset::Utf8},
      {"3-byte characters", hundred("\xE2\x80\x94", "\xE2\x80\x93"), 210, Charset::Utf8, Charset::Utf8},
      {"4-byte characters", hundred("\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81"), 280, Charset::Utf8, Charset::Utf8},
      {"CP437 bytes", hundred("\x84", "\x94"), 70, Charset::Cp437, Charset::Cp437},
      {"plain ASCII with lone CRs: the locale's set", hundred("a", "b"), 70, Charset::Utf8, Charset::Utf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // The lone CR as line end matters to the plain ASCII case, which is listed in the locale's
    // set; the plain file with CR LF further down is listed as CP437.
    WriteBytes("t.txt", c.Line + "\r" + c.Line + "\r");
    BrowserState state;
    // The two values fill the CharsetRule inside ListRules, the choice and the locale; MaxTaglines
    // keeps its default.
    ASSERT_TRUE(OpenTagfile(state, "t.txt", {CharsetChoice::Auto, Charset::Utf8}));
    ASSERT_EQ(state.Count, 2);
    // The second line is the one compared, which also shows that the first one's cut did not move
    // where the second begins.
    EXPECT_EQ(std::string((*state.List)[1]), c.Line.substr(0, c.KeptBytes));
    EXPECT_EQ(state.ListCharset, c.List);
    EXPECT_EQ(state.TypingCharset, c.Typing);
  }
  // A plain ASCII tagfile from the PC shows as CP437 but is typed into in the locale's set.
  WriteBytes("t.txt", "plain\r\n");
  BrowserState state;
  ASSERT_TRUE(OpenTagfile(state, "t.txt", {CharsetChoice::Auto, Charset::Utf8}));
  EXPECT_EQ(state.ListCharset, Charset::Cp437);
  EXPECT_EQ(state.TypingCharset, Charset::Utf8);
  // Forced, both are the forced set.
  ASSERT_TRUE(OpenTagfile(state, "t.txt", {CharsetChoice::Cp437, Charset::Utf8}));
  // The locale decides the typing set only under Auto. With a forced choice TypingCharset is the
  // list's set, so the UTF-8 locale has no say here.
  EXPECT_EQ(state.TypingCharset, Charset::Cp437);
}

// Needs a file system that tells case apart, as team.txt and TEAM.TXT must be two files.
TEST_F(TaglineListTest, TheTagfileIsTheNameAsWrittenElseTheFirstCaseVariant) {
  // Another user's TEAM.TXT beside the user's own team.txt, in a shared folder.
  WriteTagfile("team.txt", {"mine"});
  WriteTagfile("TEAM.TXT", {"theirs"});
  WriteTagfile("Other.txt", {"other"});
  // "O" (0x4F) sorts before "o" (0x6F), so Other.txt comes first and is the one OTHER.TXT leads
  // to.
  WriteTagfile("other.TXT", {"other, later in byte order"});
  struct Case {
    std::string Tagfile;
    std::string First;
  };
  const Case cases[] = {
      {"team.txt", "mine"},
      {"TEAM.TXT", "theirs"},
      {"OTHER.TXT", "other"},  // no file of that name: the first one alike but for case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Tagfile);
    BrowserState state;
    SetTagfile(state, c.Tagfile);
    // The name stays as it was written; the file found for it is in TagfilePath, which is what
    // gets opened.
    EXPECT_EQ(state.TagfileName, c.Tagfile);
    ASSERT_TRUE(OpenTagfile(state, state.TagfilePath));
    EXPECT_EQ(Taglines(state), std::vector<std::string>{c.First});
  }
}

// The list was loaded from `Loaded`; by the time of the store the disk holds
// `OnDisk` (nothing: the file is gone). The store adds the new tagline to
// what is on disk, or makes the file of the whole list.
TEST_F(TaglineListTest, StoreAddsTheNewTaglineToTheFileAsItIsOnDisk) {
  // OnDisk without a value means that the file is removed before the store, which is not the same
  // as an empty file.
  struct StoreCase {
    const char* What;
    std::string Loaded;
    std::optional<std::string> OnDisk;
    std::string After;
  };
  // Holds what a rewrite from the list would lose: an empty line, 30 characters beyond the cut and
  // a last line without its end. With the file on disk all of it must survive; with the file gone,
  // the list's 70 characters are all there is to write.
  const std::string untidy = "a\r\n\r\n" + Repeat('q', 100) + "\r\nlast";
  const StoreCase cases[] = {
      {"empty lines, long lines and the unended last line stay", untidy, untidy, untidy + "\r\nnew\r\n"},
      {"an editor's change since the load stays", "a\r\nb\r\n", "a\r\nedited\r\nb\r\n", "a\r\nedited\r\nb\r\nnew\r\n"},
      {"a file gone since the load is made of the list", untidy, std::nullopt,
       "a\r\n" + Repeat('q', 70) + "\r\nlast\r\nnew\r\n"},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.What);
    WriteBytes("t.txt", c.Loaded);
    BrowserState state;
    ASSERT_TRUE(OpenTagfile(state, "t.txt"));
    if (c.OnDisk) {
      WriteBytes("t.txt", *c.OnDisk);
    } else {
      std::remove("t.txt");
    }
    // Add changes the list but not the state's Count. StoreTagfile takes tagline Count for the new
    // one, so without the increment below it would store the last old tagline again.
    ASSERT_TRUE(state.List->Add("new"));
    ++state.Count;
    StoreTagfile(state, "t.txt");
    EXPECT_EQ(ReadBytes("t.txt"), c.After);
  }
}

// A new tagline goes into a fortune file as an entry of its own, in the
// file's first line end, and the file keeps its shape.
TEST_F(TaglineListTest, StoreIntoAFortuneFileKeepsItsShapeByteForByte) {
  struct Case {
    const char* What;
    std::string Before, After;
  };
  const Case cases[] = {
      {"ends with its separator: the tagline, then that separator", "a\n%\nb\n%\nc\n%\n", "a\n%\nb\n%\nc\n%\nnew\n%\n"},
      {"ends with an entry: its last separator, then the tagline", "a\r\n%%\r\nb\r\n%%\r\nc\r\n%%\r\nd\r\n",
       "a\r\n%%\r\nb\r\n%%\r\nc\r\n%%\r\nd\r\n%%\r\nnew\r\n"},
      {"a last line without a line end gets one first", "a\n%\nb\n%\nc\n%\nd", "a\n%\nb\n%\nc\n%\nd\n%\nnew\n"},
      {"an unended last separator", "a\r%\rb\r%\rc\r%", "a\r%\rb\r%\rc\r%\rnew\r%\r"},
      {"empty lines after the last separator", "a\n%\nb\n%\nc\n%\n\n", "a\n%\nb\n%\nc\n%\n\nnew\n%\n"},
      {"before a byte 26, which stays", "a\n%\nb\n%\nc\n%\n\x1a\x1a", "a\n%\nb\n%\nc\n%\nnew\n%\n\x1a\x1a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteBytes("t.txt", c.Before);
    BrowserState state;
    ASSERT_TRUE(OpenTagfile(state, "t.txt"));
    // StoreTagfile hands this flag to the store, which adds a separator on its strength; the bytes
    // compared below depend on it.
    ASSERT_TRUE(state.Fortune);
    ASSERT_TRUE(state.List->Add("new"));
    ++state.Count;
    StoreTagfile(state, "t.txt");
    EXPECT_EQ(ReadBytes("t.txt"), c.After);
    // Reading the file again shows that the stored text is an entry of its own: joined to a
    // neighbour it would make an entry of two lines and not be listed.
    ASSERT_TRUE(OpenTagfile(state, "t.txt"));
    EXPECT_EQ(std::string((*state.List)[state.Count - 1]), "new");
  }
  // A fortune file by its index, of one entry and no separator: "%" starts the new one.
  WriteBytes("f.txt", "one\ntwo\n");
  // The index makes this a fortune file, as no line in it is a separator. Its entry has two lines,
  // so the list is empty and "new" becomes tagline 1.
  WriteBytes("f.txt.dat", "\0\0\0\x02");
  BrowserState state;
  ASSERT_TRUE(OpenTagfile(state, "f.txt"));
  ASSERT_TRUE(state.List->Add("new"));
  ++state.Count;
  StoreTagfile(state, "f.txt");
  EXPECT_EQ(ReadBytes("f.txt"), "one\ntwo\n%\nnew\n");
}

// Where a fortune file's taglines lie: deleting one takes its entry and the
// separator after it (before it, for the last entry) and nothing else, and
// its line is the entry's one line.
TEST_F(TaglineListTest, AFortuneEntryIsDeletedWithOneSeparatorAndEditedInItsLine) {
  using namespace std::string_literals;
  // Tagline counts listed taglines, not entries: in the third case the two-line quote is skipped,
  // so "three" is tagline 3 although it is the fourth entry.
  struct Case {
    const char* What;
    std::string Bytes;
    int Tagline;  // 1-based
    std::string Deleted;
  };
  const std::string quote = "A quote\nof two lines\n";
  const Case cases[] = {
      {"the first, with the separator after it", "one\n%\n" + quote + "%\ntwo\n%\nthree\n", 1,
       quote + "%\ntwo\n%\nthree\n"},
      {"one between, blank lines around it go too", "one\r\n%%\r\n\r\n  two \r\n\r\n%%\r\nthree\r\n%%\r\n", 2,
       "one\r\n%%\r\nthree\r\n%%\r\n"},
      {"the last, with the separator before it", "one\n%\n" + quote + "%\ntwo\n%\nthree", 3,
       "one\n%\n" + quote + "%\ntwo\n"},
      {"the last before a byte 26, which stays", "one\n%\ntwo\n%\nthree\n%\nfour\n\x1a%\nx\n", 4,
       "one\n%\ntwo\n%\nthree\n\x1a%\nx\n"},
      {"the last, the file ending in a separator", "%\none\n%\ntwo\n%\nthree\n%\n", 3, "%\none\n%\ntwo\n%\n"},
      {"after a leading separator", "%\none\n%\ntwo\n%\nthree\n%\n", 1, "%\ntwo\n%\nthree\n%\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteBytes("t.txt", c.Bytes);
    BrowserState state;
    ASSERT_TRUE(OpenTagfile(state, "t.txt"));
    ASSERT_TRUE(state.Fortune);
    // Lines and Entries run parallel to the list, one element for each tagline. The same index is
    // used in all three below, so a length that differs would pair a tagline with another's place.
    ASSERT_EQ(state.Places.Entries.size(), static_cast<std::size_t>(state.Count));
    ASSERT_EQ(state.Places.Lines.size(), static_cast<std::size_t>(state.Count));
    const auto i = static_cast<std::size_t>(c.Tagline - 1);
    const LinePlace line = state.Places.Lines[i];
    const std::string shown((*state.List)[c.Tagline - 1]);
    // Begin and End are byte offsets into the file and leave the line end out. The blanks around "
    // two " belong to the line and to the tagline alike.
    EXPECT_EQ(c.Bytes.substr(static_cast<std::size_t>(line.Begin), static_cast<std::size_t>(line.End - line.Begin)),
              shown);
    // ReadAs is the stamp taken when the list was loaded. Nothing has written to the file since,
    // so the change goes through and reports Done.
    ASSERT_EQ(ChangeTaglineLine("t.txt", state.Places.ReadAs, DeletingEntry(line, shown, state.Places.Entries[i]),
                                "DeleteTagline"),
              LineChanged::Done);
    EXPECT_EQ(ReadBytes("t.txt"), c.Deleted);
  }
}

TEST_F(TaglineListTest, StoreOfAnAddedTaglineAppendsItAsTheLastLine) {
  WriteTagfile("t.txt", {"one", "two"});
  BrowserState state;
  ASSERT_TRUE(OpenTagfile(state, "t.txt"));
  ASSERT_TRUE(state.List->Add("three"));
  ++state.Count;
  StoreTagfile(state, "t.txt");
  EXPECT_EQ(ReadBytes("t.txt"), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(TaglineListTest, AFailedStoreIsARunErrorNamingTheStore) {
  WriteTagfile("t.txt", {"one"});
  BrowserState state;
  ASSERT_TRUE(OpenTagfile(state, "t.txt"));
  std::string location;
  // The list comes from a good file and only the store's path leads nowhere, so the error can come
  // from the store alone. Its location starts with the operation name that StoreTagfile passes on.
  EXPECT_NE(ErrorCodeOf([&] { StoreTagfile(state, "no_such_folder/t.txt"); }, &location), 0)
      << "the store reported success";
  EXPECT_TRUE(location.starts_with("StoreTagfile")) << location;
}

// Root may write any file, so the read-only case runs in a child that has
// given root up. The folder is open to that child: a temporary file beside
// the tagfile could be made and renamed over it.
TEST_F(TaglineListTest, AReadOnlyTagfileIsErrorFiveAndStaysWhole) {
  WriteTagfile("t.txt", {"old one", "old two"});
  // Read permission stays, so that the child can still load the list and the store is the step
  // that fails.
  ASSERT_EQ(chmod("t.txt", 0444), 0);
  const int status = RunUnprivileged(
      [] {
        BrowserState state;
        // The codes 3 and 4 tell a failed load or a failed Add from the expected 5, since the
        // child hands back nothing but its status.
        if (!OpenTagfile(state, "t.txt")) return 3;
        if (!state.List->Add("new")) return 4;
        ++state.Count;
        return ErrorCodeOf([&] { StoreTagfile(state, "t.txt"); });
      },
      0777);
  SKIP_WHEN_RESTRICTED(status);
  EXPECT_EQ(status, 5);
  // The refused store must leave the old bytes as they were, with no part of "new" among them.
  EXPECT_EQ(ReadBytes("t.txt"), "old one\r\nold two\r\n");
}

TEST_F(TaglineListTest, OpenWithoutMemoryTakesNothing) {
  WriteTagfile("t.txt", {"one"});
  BrowserState state;
  // Refuses one block: the first OpenTagfile fails before it reads the file and leaves List null.
  // The counter is then back at 0, so the second call, on the same state, loads the tagline.
  refused_list_blocks = 1;
  EXPECT_FALSE(OpenTagfile(state, "t.txt"));
  EXPECT_EQ(state.List, nullptr);
  EXPECT_EQ(state.Count, 0);
  EXPECT_TRUE(OpenTagfile(state, "t.txt"));
  EXPECT_EQ(state.Count, 1);
}

TEST_F(TaglineListTest, AMissingTagfileIsRunErrorTwo) {
  BrowserState state;
  std::string location;
  // The error leaves OpenTagfile before it can return, so its result is not looked at. The
  // location starts with "LoadTagfile", the name given to the file reader.
  EXPECT_EQ(ErrorCodeOf([&] { OpenTagfile(state, "missing.txt"); }, &location), 2);
  EXPECT_TRUE(location.starts_with("LoadTagfile")) << location;
}

// The dots must be the tagline's first three bytes: two are too few, and a blank before them or
// text before them makes the answer false.
TEST_F(TaglineListTest, StartsWithDots) {
  // Three dots alone would be a ruler, and no tagline.
  WriteTagfile("t.txt", {"..a", "...a", "...[more.txt] more", " ...a", "a..."});
  BrowserState state;
  ASSERT_TRUE(OpenTagfile(state, "t.txt"));
  EXPECT_FALSE(StartsWithDots(state, 1));
  EXPECT_TRUE(StartsWithDots(state, 2));
  EXPECT_TRUE(StartsWithDots(state, 3));
  EXPECT_FALSE(StartsWithDots(state, 4));
  EXPECT_FALSE(StartsWithDots(state, 5));
  // Outside 1..Count there is no tagline to test.
  EXPECT_FALSE(StartsWithDots(state, 0));
  // Five taglines are listed, so 6 is the first number past the end, as 0 is the last one before
  // the start.
  EXPECT_FALSE(StartsWithDots(state, 6));
}

}  // namespace
