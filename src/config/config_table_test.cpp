/*
 * These tests hold the settings table to its lookup and storage rules. GetSetting needs a whole
 * name in any ASCII case, while SetSettingByPrefix takes an abbreviation and changes the first
 * entry that it begins. Keys and values are stored upper-cased, so the expected texts are in
 * capitals. Tests of the defaults start from BuiltIns(), the others fill an empty table with
 * AddSetting.
 */
#include "config/config_table.h"

#include <gtest/gtest.h>

#include <string>

#include "config/settings.h"
#include "support/child_process.h"

namespace {

ConfigTable BuiltIns() {
  ConfigTable table;
  RegisterBuiltInSettings(table);
  return table;
}

TEST(ConfigTable, GetSettingIgnoresAsciiCaseOnly) {
  ConfigTable table = BuiltIns();
  for (const char* key : {"taglines", "TAGLINES", "Taglines", "tAgLiNeS"})
    EXPECT_EQ(GetSetting(table, key).View(), "TAGFILE.TXT") << key;
  EXPECT_EQ(GetSetting(table, "ColorBackGround").View(), "112");
  EXPECT_EQ(GetSetting(table, "Signature").View(), "");
  EXPECT_EQ(GetSetting(table, "ClosingDotNeeded").View(), ")>}]*");
  // No prefix matching for lookups, and nothing in an empty table.
  EXPECT_EQ(GetSetting(table, "Tagline").View(), "");
  EXPECT_EQ(GetSetting(table, "Unknown").View(), "");
  EXPECT_EQ(GetSetting(table, "").View(), "");
  EXPECT_EQ(GetSetting(ConfigTable{}, "Taglines").View(), "");
}

// Compares values by position, so both tables must hold the same settings in the same order.
// Returns -1 when nothing differs; a second difference fails the test, and the later index is
// returned.
int ChangedEntry(const ConfigTable& before, const ConfigTable& after) {
  int changed = -1;
  for (int i = 0; i < after.Count; ++i)
    if (!(before.Entries[i].Value == after.Entries[i].Value)) {
      EXPECT_EQ(changed, -1) << "more than one entry changed";
      changed = i;
    }
  return changed;
}

TEST(ConfigTable, PrefixReachesTheFirstSettingInTableOrder) {
  struct Case {
    const char* Key;
    const char* Setting;  // empty: nothing changes
  } cases[] = {
      {"shuffle", "SHUFFLE"},
      {"SHUFFLE", "SHUFFLE"},
      {"Shuffle", "SHUFFLE"},
      {"shufflef", "SHUFFLEFILES"},
      {"color", "COLORTEXT"},
      {"Taglines", "TAGLINES"},
      {"signaturefile", ""},
      {"", ""},
      {"foo", ""},
      {"colorz", ""},
      {" taglines", ""},
  };
  const ConfigTable defaults = BuiltIns();
  for (const Case& c : cases) {
    ConfigTable table = defaults;
    // Stored as "X", which no built-in default equals, so a setting that was reached shows up as
    // changed.
    SetSettingByPrefix(table, c.Key, "x");
    int changed = ChangedEntry(defaults, table);
    if (*c.Setting == '\0') {
      EXPECT_EQ(changed, -1) << "key '" << c.Key << "' should change nothing";
    } else {
      // Ends the test on failure, because -1 must not become an index in the next check.
      ASSERT_NE(changed, -1) << c.Key;
      EXPECT_EQ(table.Entries[changed].Key.View(), c.Setting) << c.Key;
    }
  }
}

TEST(ConfigTable, ValuesAreUpperCasedWithAsciiLettersOnly) {
  ConfigTable table = BuiltIns();
  // a-z change; the CP437 umlauts, '`', '{' and digits around them do not.
  SetSettingByPrefix(table, "shuffle", "yes");
  // '`' (0x60) and '{' (0x7B) stand right beside a-z, so a range one too wide would show. The
  // blank ends the \x81 escape, which would otherwise take in the 9.
  SetSettingByPrefix(table, "markSign", "az`{\x84\x94\x81 9");
  EXPECT_EQ(GetSetting(table, "Shuffle").View(), "YES");
  EXPECT_EQ(GetSetting(table, "MarkSign").View(), "AZ`{\x84\x94\x81 9");

  ConfigTable added;
  AddSetting(added, "k\x84y", "v\x94l");
  EXPECT_EQ(added.Entries[0].Key.View(), "K\x84Y");
  EXPECT_EQ(added.Entries[0].Value.View(), "V\x94L");
}

TEST(ConfigTable, DuplicateKeysKeepBothEntriesAndTheFirstWins) {
  ConfigTable table;
  AddSetting(table, "Name", "first");
  AddSetting(table, "NAME", "second");
  ASSERT_EQ(table.Count, 2);
  EXPECT_EQ(GetSetting(table, "name").View(), "FIRST");
  // "na" begins both keys, yet the change stops at the first match.
  SetSettingByPrefix(table, "na", "changed");
  EXPECT_EQ(table.Entries[0].Value.View(), "CHANGED");
  EXPECT_EQ(table.Entries[1].Value.View(), "SECOND");
}

TEST(ConfigTable, The101stSettingIsARangeCheckError) {
  ConfigTable table;
  for (int i = 1; i <= 100; ++i) {
    ShortString<255> key("K");
    key.Append(std::to_string(i));
    AddSetting(table, key, "v");
  }
  EXPECT_EQ(table.Count, 100);
  EXPECT_EQ(GetSetting(table, "k100").View(), "V");
  std::string location;
  // K1 to K100 have filled the table, so this call is the first to fail.
  EXPECT_EQ(ErrorCodeOf([&table] { AddSetting(table, "K101", "v"); }, &location), 201);
  EXPECT_EQ(location, "AddSetting");
  ClearSettings(table);
  EXPECT_EQ(table.Count, 0);
  EXPECT_EQ(GetSetting(table, "k1").View(), "");
}

}  // namespace
