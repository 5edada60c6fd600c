/*
 * Tests the config reader in two layers. ParseConfigLine is checked on single lines without a
 * table. The ConfigFileRead tests write a real kelmo.cfg, read it into a table that holds the
 * built-in settings, and look at the outcome through GetSetting, so prefix matching and
 * upper-casing take part as well. Values are therefore expected as written in the first layer and
 * upper-cased in the second.
 */
#include "config/config_file.h"

#include <gtest/gtest.h>

#include <string>

#include "config/settings.h"
#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace {

struct ParsedLine {
  const char* Line;
  const char* Key;
  const char* Written;
};

TEST(ConfigFile, ParseConfigLineSplitsKeyAndValue) {
  // Key and value are sought separately, the key up to the first blank and the value from the
  // first '='. That is why "Taglines=fun.txt" has fun.txt in both.
  const ParsedLine cases[] = {
      {"Taglines = d:\\tags\\fun.txt", "TAGLINES", "d:\\tags\\fun.txt"},
      {"   # my settings", "", ""},
      {"#Taglines = x", "", ""},
      {"shuffle = yes", "SHUFFLE", "yes"},
      {"ShuffleF = d:\\tags\\all*.tag", "SHUFFLEF", "d:\\tags\\all*.tag"},
      {"Signature = my sig.txt", "SIGNATURE", "my sig.txt"},
      {"Taglines =fun.txt", "TAGLINES", "fun.txt"},
      {"Signature", "SIGNATURE", ""},
      {"MarkSign =", "MARKSIGN", ""},
      {"Taglines=fun.txt", "TAGLINES=FUN.TXT", "fun.txt"},
      {"Taglines= fun.txt", "TAGLINES=", "fun.txt"},
      {"Color = 31", "COLOR", "31"},
      {"Foo = bar", "FOO", "bar"},
      // Only the blank is trimmed: a tab is part of key or value.
      {"\t# not a comment", "\t#", ""},
      {"Taglines\t= fun.txt", "TAGLINES\t=", "fun.txt"},
      {"MarkSign = \t+\t ", "MARKSIGN", "\t+\t"},
      // The first '=' splits; a '#' behind the value belongs to it.
      {"MarkSign = a=b # c", "MARKSIGN", "a=b # c"},
      {"  Taglines   =   fun.txt   ", "TAGLINES", "fun.txt"},
      {"Taglines fun.txt", "TAGLINES", ""},
      {"", "", ""},
      {"     ", "", ""},
  };
  for (const ParsedLine& c : cases) {
    ConfigLine parsed = ParseConfigLine(c.Line);
    EXPECT_EQ(parsed.Key.View(), c.Key) << "line '" << c.Line << "'";
    EXPECT_EQ(parsed.Written.View(), c.Written) << "line '" << c.Line << "'";
  }
}

// kelmo.cfg read from a real file; each test starts from the built-ins.
class ConfigFileRead : public testing::Test {
 protected:
  ConfigFileRead() { RegisterBuiltInSettings(table_); }
  void Read(std::string_view content) {
    WriteBytes("kelmo.cfg", content);
    ReadConfigFile(table_, "kelmo.cfg");
  }
  std::string Setting(const char* key) { return GetSetting(table_, key).Str(); }
  // Every setting except `except` still has its default.
  void ExpectDefaultsExcept(const char* except) {
    // A second table, freshly registered, serves as the model. Entries are compared by index,
    // which works because both tables are filled by the same registration and reading a file only
    // changes values.
    ConfigTable defaults;
    RegisterBuiltInSettings(defaults);
    for (int i = 0; i < defaults.Count; ++i) {
      // Keys are stored upper-cased, so `except` must be the full key in capitals: "COLORTEXT",
      // not "Color".
      if (defaults.Entries[i].Key.View() == except) continue;
      EXPECT_EQ(table_.Entries[i].Value, defaults.Entries[i].Value) << defaults.Entries[i].Key.View();
    }
  }

  ScratchFolder folder_;
  ConfigTable table_;
};

TEST_F(ConfigFileRead, EachLineHasItsEffect) {
  // Setting is the full key that the line ends up changing. "ShuffleF" is too long to match
  // SHUFFLE and reaches SHUFFLEFILES, while "shuffle" fits both and must find SHUFFLE first in the
  // table.
  struct Effect {
    const char* Line;
    const char* Setting;  // empty: no setting changes
    const char* Value;
  } cases[] = {
      {"Taglines = d:\\tags\\fun.txt", "TAGLINES", "D:\\TAGS\\FUN.TXT"},
      {"   # my settings", "", ""},
      {"shuffle = yes", "SHUFFLE", "YES"},
      {"SHUFFLE = yes", "SHUFFLE", "YES"},
      {"Shuffle = yes", "SHUFFLE", "YES"},
      {"ShuffleF = d:\\tags\\all*.tag", "SHUFFLEFILES", "D:\\TAGS\\ALL*.TAG"},
      {"Signature = my sig.txt", "SIGNATURE", "MY SIG.TXT"},
      {"Taglines =fun.txt", "TAGLINES", "FUN.TXT"},
      {"Taglines", "TAGLINES", ""},
      {"MarkSign =", "MARKSIGN", ""},
      {"MarkSign = x", "MARKSIGN", "X"},
      {"Taglines=fun.txt", "", ""},
      {"Taglines= fun.txt", "", ""},
      {"Taglines\t= fun.txt", "", ""},
      {"Color = 31", "COLORTEXT", "31"},
      {"Foo = bar", "", ""},
      {"\t# Taglines = fun.txt", "", ""},
  };
  for (const Effect& c : cases) {
    SCOPED_TRACE(c.Line);
    // Puts the defaults back, since the table is shared by all the cases and the check below would
    // take an earlier line's value for a change.
    RegisterBuiltInSettings(table_);
    Read(std::string(c.Line) + "\r\n");
    if (*c.Setting != '\0') {
      EXPECT_EQ(Setting(c.Setting), c.Value);
    }
    // Runs for every case, so a line that sets the right entry but also touches another fails too.
    ExpectDefaultsExcept(c.Setting);
  }
}

TEST_F(ConfigFileRead, EmptyFileLeavesEveryDefault) {
  Read("");
  ExpectDefaultsExcept("");
}

TEST_F(ConfigFileRead, LinesApplyInFileOrder) {
  Read("MarkSign = 1\r\nTaglines = a.txt\rMarkSign = 2\r\n\r\n# MarkSign = 3\r\n");
  // The later line replaces the earlier one, and the commented-out third does not count.
  EXPECT_EQ(Setting("MarkSign"), "2");
  EXPECT_EQ(Setting("Taglines"), "A.TXT");
}

TEST_F(ConfigFileRead, EveryLineEndEndsASettingLine) {
  for (const char* line_end : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(line_end));
    const std::string end = line_end;
    // The 300 z's exceed the 255 bytes kept of a line. The setting after them shows that the
    // reader finds the next line whichever line end is used.
    Read("# settings" + end + "MarkSign = +" + end + end + "Shuffle = yes" + end + std::string(300, 'z') + end +
         "Taglines = fun.txt");
    EXPECT_EQ(Setting("MarkSign"), "+");
    EXPECT_EQ(Setting("Shuffle"), "YES");
    EXPECT_EQ(Setting("Taglines"), "FUN.TXT");
  }
}

TEST_F(ConfigFileRead, LongLineIsCutBeforeItIsSplit) {
  // The '=' lies beyond the 255th character, so the line has none: the key
  // alone sets Taglines to the empty text.
  Read("Taglines" + std::string(250, ' ') + "= fun.txt\r\nMarkSign = +\r\n");
  // "Taglines" and 250 blanks make 258 characters, so the '=' is the 259th and is cut off.
  EXPECT_EQ(Setting("Taglines"), "");
  EXPECT_EQ(Setting("MarkSign"), "+");

  Read("Signature = " + std::string(288, 's') + "\r\nShuffle = yes\r\n");
  // "Signature = " takes 12 of the 255 bytes, which leaves 243 of the 288 letters.
  EXPECT_EQ(Setting("Signature"), std::string(255 - 12, 'S'));
  EXPECT_EQ(Setting("Shuffle"), "YES");  // the rest of the long line was dropped, not read as a line
}

TEST_F(ConfigFileRead, Byte26EndsTheText) {
  Read("MarkSign = +\r\n\x1aShuffle = yes\r\n");
  EXPECT_EQ(Setting("MarkSign"), "+");
  // NO is the built-in value: the line behind byte 26 was not applied.
  EXPECT_EQ(Setting("Shuffle"), "NO");
}

TEST_F(ConfigFileRead, BinaryJunkIsReadWithoutHarm) {
  std::string junk;
  for (int i = 0; i < 4096; ++i) {
    // 37 is odd, so the sum runs through all 256 byte values before it repeats, 16 times in 4096
    // steps.
    int byte = (i * 37 + 11) % 256;
    junk += static_cast<char>(byte == 26 ? 0 : byte);  // a 26 would end the text here
  }
  // The length 16 is given because the text holds a NUL: 11 characters up to the value, 3 of value
  // and 2 of line end.
  Read(std::string("MarkSign = a\0b\r\n", 16) + junk + "\r\nShuffle = yes");
  EXPECT_EQ(Setting("MarkSign"), std::string("A\0B", 3));
  EXPECT_EQ(Setting("Shuffle"), "YES");  // a last line without a line end still counts
}

TEST_F(ConfigFileRead, MissingFileIsError2) {
  std::string location;
  EXPECT_EQ(ErrorCodeOf([this] { ReadConfigFile(table_, "kelmo.cfg"); }, &location), 2);
  EXPECT_EQ(location, "ReadConfigFile (kelmo.cfg)");
  // The error comes on opening, before any setting is applied.
  ExpectDefaultsExcept("");
}

}  // namespace
