#include "os/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scratch_folder.h"

TEST(FolderPartLength, EndsAtTheLastSeparator) {
  struct Case {
    const char* Path;
    std::size_t Length;
  };
  const Case cases[] = {{"", 0},           {"a.tag", 0},  {"C:x.tag", 2}, {"C:\\tags\\x.tag", 8}, {"a\\b\\c", 4},
                        {"/home/me/x", 9}, {"a/b\\c", 4}, {"dir/", 4},    {"d:/x/y:z", 7}};
  for (const Case& c : cases) EXPECT_EQ(FolderPartLength(c.Path, kNameSeparators), c.Length) << c.Path;
  // A path as the system takes it: only '/' ends a folder.
  EXPECT_EQ(FolderPartLength("C:\\tags\\x.tag"), 0u);
  EXPECT_EQ(FolderPartLength("/home/me/x:y"), 9u);
}

TEST(ResolvePath, MatchesEachComponentWithoutRegardToCase) {
  ScratchFolder folder;
  std::filesystem::create_directories("tags/Deep");
  std::filesystem::create_directories("Mixed");
  WriteBytes("tagfile.txt", "x");
  WriteBytes("tags/fun.txt", "x");
  WriteBytes("tags/Deep/File.Tag", "x");
  WriteBytes("Same.txt", "x");
  WriteBytes("same.txt", "x");
  struct Case {
    const char* Name;
    const char* Path;
  };
  const Case cases[] = {
      {"TAGFILE.TXT", "tagfile.txt"},
      {"tagfile.txt", "tagfile.txt"},
      {"TAGS\\FUN.TXT", "tags/fun.txt"},
      {"tags\\fun.txt", "tags/fun.txt"},
      {"TAGS/DEEP\\file.tag", "tags/Deep/File.Tag"},
      {"./TAGFILE.TXT", "./tagfile.txt"},
      {"TAGS/../TAGFILE.TXT", "tags/../tagfile.txt"},
      {"TAGS//FUN.TXT", "tags//fun.txt"},
      {"TAGS\\", "tags/"},
      // Of several spellings the first in byte order wins; one that exists as written is itself.
      {"SAME.TXT", "Same.txt"},
      {"same.txt", "same.txt"},
      // What matches nothing stays as written, so opening it reports "not found";
      // folders found on the way are kept, so a new file lands inside them.
      {"MISSING.TXT", "MISSING.TXT"},
      {"NOPE\\FUN.TXT", "NOPE/FUN.TXT"},
      {"TAGS\\NEW.TXT", "tags/NEW.TXT"},
      {"TAGFILE.TXT\\X", "tagfile.txt/X"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.Name), c.Path) << c.Name;
  // A component longer than any name on disk matches nothing.
  const std::string long_name = "TAGS/" + std::string(300, 'X');
  EXPECT_EQ(ResolvePath(long_name), "tags/" + std::string(300, 'X'));

  const std::string absolute = folder.Path().string() + "/TAGS\\FUN.TXT";
  EXPECT_EQ(ResolvePath(absolute), folder.Path().string() + "/tags/fun.txt");
}

TEST(ResolvePath, NameWithNulByteIsNotMatched) {
  ScratchFolder folder;
  WriteBytes("tag", "x");
  // Cut at the NUL by the system call, this would name "tag".
  const std::string name("TAG\0X", 5);
  EXPECT_EQ(ResolvePath(name), name);
}
