/*
 * Exercises the wildcard matcher on plain strings, then the directory search on real files.
 * Relative names and patterns are meant to land in a scratch folder, so a ScratchFolder has to
 * exist before the first write or search. Search results are sorted before lists of names are
 * compared, because the directory's own order is not predictable.
 */
#include "os/dir_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace {

// Names are copied out, since the views point into the matches, which may be a temporary. Byte
// order puts capitals first, hence WORK.TAG ahead of fun.tag in the expected lists.
std::vector<std::string> Sorted(const DirectoryMatches& matches) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < matches.size(); ++i) names.emplace_back(matches[i]);
  std::sort(names.begin(), names.end());
  return names;
}

using Names = std::vector<std::string>;

}  // namespace

TEST(WildcardMatch, StarAndQuestionMarkIgnoringAsciiCase) {
  struct Case {
    const char* Pattern;
    const char* Name;
    bool Match;
  };
  // Take a*b*c against abcbc: the second star first takes nothing and c matches at index 2, but
  // the name goes on, so that star grows over "cb" and c matches at index 4.
  const Case cases[] = {
      {"*", "a", true},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"?", "", false},
      {"?", "a", true},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbY", false},
      {"a*b*c", "abcbc", true},
      {"**a", "a", true},
      {"*.TAG", "fun.tag", true},
      {"*.tag", "FUN.TAG", true},
      {"*.tag", "fun.tags", false},
      {"*.tag", "fun.tag.old", false},
      {"F?N.*", "fun.tag", true},
      // ".*" at the end also stands for no extension, so "*.*" is every file.
      {"*.*", "readme", true},
      {"*.*", "a.b", true},
      {"read*.*", "readme", true},
      {"a.*", "ab", false},
      // Only ASCII letters fold: a and A with umlaut stay distinct.
      {"\x84.tag", "\x8e.tag", false},
      {"\x84.tag", "\x84.TAG", true},
  };
  for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.Pattern, c.Name), c.Match) << c.Pattern << " vs " << c.Name;
}

TEST(WildcardMatch, ManyStarsStayFast) {
  // A backtracking matcher needs exponential time for this; it must simply answer.
  const std::string name(20000, 'a');
  // No b ever turns up, so once the last star is reached only that one is retried, one byte
  // further each time; the cost is about one pass over the name.
  EXPECT_FALSE(WildcardMatch("*a*a*a*a*a*a*a*a*a*a*a*a*b", name));
  EXPECT_TRUE(WildcardMatch("*a*a*a*a*a*a*a*a*a*a*a*a*", name));
}

class SearchDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    for (const char* name : {"fun.tag", "WORK.TAG", "other.txt", "noext", ".hidden.tag", "ro.tag"})
      WriteBytes(name, "x");
    chmod("ro.tag", 0444);
    fs::create_directory("folder.tag");
    fs::create_symlink("fun.tag", "link.tag");
    // A link counts by its target, and looking up this one fails, so it is no match.
    fs::create_symlink("nowhere", "dead.tag");
    fs::create_symlink("folder.tag", "dirlink.tag");
    ASSERT_EQ(mkfifo("pipe.tag", 0644), 0);
    fs::create_directory("Sub");
    WriteBytes("Sub/a.tag", "x");
    WriteBytes("Sub/b.txt", "x");
  }
  ScratchFolder folder_;
};

TEST_F(SearchDirectoryTest, RegularFilesAndLinksToThemOnly) {
  EXPECT_EQ(Sorted(SearchDirectory("*.TAG")), (Names{"WORK.TAG", "fun.tag", "link.tag", "ro.tag"}));
  EXPECT_EQ(Sorted(SearchDirectory("*.tag")), (Names{"WORK.TAG", "fun.tag", "link.tag", "ro.tag"}));
  EXPECT_EQ(Sorted(SearchDirectory("?UN.TAG")), (Names{"fun.tag"}));
  EXPECT_EQ(Sorted(SearchDirectory("*")), (Names{"WORK.TAG", "fun.tag", "link.tag", "noext", "other.txt", "ro.tag"}));
  // noext has no dot and still matches, through the rule for a closing ".*", so the list equals
  // that of a bare star.
  EXPECT_EQ(Sorted(SearchDirectory("*.*")), (Names{"WORK.TAG", "fun.tag", "link.tag", "noext", "other.txt", "ro.tag"}));
  EXPECT_TRUE(SearchDirectory("*.xyz").empty());
}

TEST_F(SearchDirectoryTest, FolderPartIsResolvedAndLeftOutOfTheNames) {
  EXPECT_EQ(Sorted(SearchDirectory("Sub/*.tag")), (Names{"a.tag"}));
  EXPECT_EQ(Sorted(SearchDirectory("SUB\\*.TAG")), (Names{"a.tag"}));
  EXPECT_EQ(Sorted(SearchDirectory("./sub/*")), (Names{"a.tag", "b.txt"}));
  const std::string absolute = folder_.Path().string() + "/SUB/*.TAG";
  EXPECT_EQ(Sorted(SearchDirectory(absolute)), (Names{"a.tag"}));
}

TEST_F(SearchDirectoryTest, MissingFolderIsNoMatch) {
  EXPECT_TRUE(SearchDirectory("missing/*.tag").empty());
  // The drive prefix is an ordinary relative component here, so the folder sought is C:/TAGS under
  // the current one.
  EXPECT_TRUE(SearchDirectory("C:\\TAGS\\*.TAG").empty());
  EXPECT_TRUE(SearchDirectory("fun.tag/*").empty());
  // Nothing follows the separator, and an empty name pattern matches only an empty name.
  EXPECT_TRUE(SearchDirectory("Sub/").empty());
}

TEST(SearchDirectory, TenThousandFilesInOneFolder) {
  ScratchFolder folder;
  Names expected;
  for (int i = 0; i < 10000; ++i) {
    std::string name = "tag" + std::to_string(i) + ".tag";
    WriteBytes(name, "");
    expected.push_back(name);
  }
  WriteBytes("other.txt", "");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Sorted(SearchDirectory("*.TAG")), expected);
}

TEST(SearchDirectory, NamesOfEveryLengthComeBackWhole) {
  ScratchFolder folder;
  // Names end to end in one block: each must keep exactly its own bytes,
  // up to the longest name a folder allows.
  Names expected;
  for (std::size_t length : {1u, 2u, 37u, 254u, 255u}) {
    std::string name(length, 'n');
    name[0] = 'a';
    // Both length checks protect the leading 'a' that the pattern needs: at length 1, length / 2
    // is index 0, and at length 2, length - 2 is.
    if (length > 2) name[length / 2] = ' ';
    if (length > 3) name[length - 2] = '\x84';
    WriteBytes(name, "");
    expected.push_back(name);
  }
  std::sort(expected.begin(), expected.end());
  const DirectoryMatches matches = SearchDirectory("A*");
  ASSERT_EQ(matches.size(), expected.size());
  EXPECT_EQ(Sorted(matches), expected);
}
