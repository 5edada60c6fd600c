/*
 * Checks the built-in settings from three sides: how they are registered and reached by
 * abbreviated keys, how stored text becomes typed values, and whether the README, the man page and
 * the example config agree with the table. The key and value tests fill a ConfigTable with
 * RegisterBuiltInSettings, change it through SetSettingByPrefix and look at the entries or at what
 * ParseSettings makes of them. The document tests read each text into the same name and value
 * pairs that FromTheTable builds, so a plain comparison shows a difference. Table order matters
 * throughout, because an abbreviation goes to the first name it begins.
 */
#include "config/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii_case.h"
#include "support/source_documents.h"

namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), UpperAscii);
  return upper;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
  return lower;
}

// A length of 0 stands for a setting that no key reaches, and comes out as an empty string. Lower
// case is how the documents write the keys, so the result can be compared with them directly.
std::string ShortestKey(std::span<const BuiltInSetting> settings, std::size_t index) {
  return Lower(settings[index].Name.substr(0, ShortestKeyLength(settings, index)));
}

TEST(Settings, RegisteredInTableOrderUpperCased) {
  ConfigTable table;
  // Registration has to replace what the table held: if this entry survived, the count below would
  // be one too high.
  AddSetting(table, "Leftover", "x");
  RegisterBuiltInSettings(table);
  // Fatal on a mismatch, because the loop indexes Entries by the size of the built-in table.
  ASSERT_EQ(table.Count, static_cast<int>(std::size(kBuiltInSettings)));
  for (std::size_t i = 0; i < std::size(kBuiltInSettings); ++i) {
    EXPECT_EQ(table.Entries[i].Key.View(), Upper(kBuiltInSettings[i].Name));
    EXPECT_EQ(table.Entries[i].Value.View(), Upper(kBuiltInSettings[i].Default));
  }
  // The table's own view is upper-cased, whereas ParseSettings gives the same default as it was
  // written, tagfile.txt.
  EXPECT_EQ(GetSetting(table, kTaglines).View(), "TAGFILE.TXT");
  EXPECT_EQ(GetSetting(table, kSignature).View(), "");
  // The key the window background is read with upper-cases to this one.
  EXPECT_EQ(GetSetting(table, "ColorBackGround"), GetSetting(table, kColorBackground));
}

// The computed shortest key is what kelmo.cfg really takes: it sets its own
// setting, and one character less sets an earlier one.
TEST(Settings, ShortestKeyIsTheShortestThatSetsTheSetting) {
  ConfigTable defaults;
  RegisterBuiltInSettings(defaults);
  // Gives the index of the first entry whose value the key changed, or -1 when none did. Each call
  // works on a fresh copy of the defaults, so one key's change can't hide another's. The value
  // "changed" must differ from every default for this to notice it.
  const auto changed_by = [&defaults](const std::string& key) {
    ConfigTable table = defaults;
    SetSettingByPrefix(table, std::string_view(key), "changed");
    for (int i = 0; i < table.Count; ++i)
      if (!(table.Entries[i].Value == defaults.Entries[i].Value)) return i;
    return -1;
  };
  for (std::size_t i = 0; i < std::size(kBuiltInSettings); ++i) {
    const std::string key = ShortestKey(kBuiltInSettings, i);
    SCOPED_TRACE(key);
    ASSERT_FALSE(key.empty());
    EXPECT_EQ(changed_by(key), static_cast<int>(i));
    // A one-character key has nothing shorter to try but the empty key. For ShuffleFiles the key
    // "shufflef" loses its last letter and becomes "shuffle", which sets Shuffle, one place
    // earlier in the table.
    if (key.size() > 1) {
      EXPECT_LT(changed_by(key.substr(0, key.size() - 1)), static_cast<int>(i));
    }
  }
}

// The keys configs already use, setting by setting, as each was published.
// A setting appended later takes a key of its own and moves none of these.
TEST(Settings, AppendedSettingsMoveNoEarlierKey) {
  // Listed in table order, since each row is compared with the entry at the same index. "s"
  // belongs to Shuffle, the first name with that letter, so Screenlines needs "sc" and Signature
  // "si". ShuffleFiles needs all of "shufflef", as anything shorter also begins Shuffle.
  const std::pair<std::string_view, std::string_view> published[] = {
      {"Taglines", "t"},
      {"MarkSign", "m"},
      {"Shuffle", "s"},
      {"ShuffleFiles", "shufflef"},
      {"ColorText", "c"},
      {"ColorFrame", "colorf"},
      {"ColorMarker", "colorm"},
      {"ColorInput", "colori"},
      {"ColorBackground", "colorb"},
      {"ColorShadow", "colors"},
      {"ColorError", "colore"},
      {"Screenlines", "sc"},
      {"ClosingDotNeeded", "cl"},
      {"Signature", "si"},
      {"Charset", "ch"},
      {"NoRepeat", "n"},
  };
  // The table may be longer than this list, so a new setting at its end passes without a row here.
  // A shorter table stops the test before the loop reads past its end.
  ASSERT_GE(std::size(kBuiltInSettings), std::size(published));
  for (std::size_t i = 0; i < std::size(published); ++i) {
    EXPECT_EQ(kBuiltInSettings[i].Name, published[i].first);
    EXPECT_EQ(ShortestKey(kBuiltInSettings, i), published[i].second) << published[i].first;
  }
}

TEST(Settings, ShortestKeyFollowsTheOrder) {
  // An entry put before others takes the abbreviations they had; a name that
  // an earlier name begins with can be reached by no key at all.
  const BuiltInSetting settings[] = {{"Sort", ""}, {"Shuffle", ""}, {"ShuffleFiles", ""}, {"Shuf", ""}, {"Colour", ""}};
  // Sort takes "s", which leaves "sh" for Shuffle. Every beginning of Shuf, up to "shuf" itself,
  // also begins Shuffle, so its key is empty. Colour shares no first letter with the others and
  // keeps "c".
  const std::pair<std::size_t, const char*> cases[] = {{0, "s"}, {1, "sh"}, {2, "shufflef"}, {3, ""}, {4, "c"}};
  for (const auto& [index, key] : cases) EXPECT_EQ(ShortestKey(settings, index), key) << settings[index].Name;
}

// Each value means what it always has: the table holds it upper-cased, and
// only these exact stored texts are YES, AUTO or a set.
TEST(ParseSettings, TypedValuesKeepTheirMeaning) {
  struct Case {
    const char* Key;
    const char* Written;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*Check)(const Settings&);
  };
  // Colours keep only the low byte of the number: -1 becomes 255, 300 becomes 300 - 256 = 44, and
  // "$4e" is hexadecimal, 4 * 16 + 14 = 78. Text that is no number gives 0. Blanks count, since
  // nothing trims the value on this path, so "yes " is not YES. MarkSign comes back upper-cased,
  // while Taglines keeps its case, which matters for file names on Linux.
  const Case cases[] = {
      {"Shuffle", "yes", [](const Settings& s) { EXPECT_TRUE(s.Shuffle); }},
      {"Shuffle", "y", [](const Settings& s) { EXPECT_FALSE(s.Shuffle); }},
      {"Shuffle", "yes ", [](const Settings& s) { EXPECT_FALSE(s.Shuffle); }},
      {"Screenlines", "auto", [](const Settings& s) { EXPECT_TRUE(s.ScreenlinesAuto); }},
      {"Screenlines", "40", [](const Settings& s) { EXPECT_EQ(s.Screenlines, 40); }},
      {"Screenlines", "lots", [](const Settings& s) { EXPECT_EQ(s.Screenlines, 0); }},
      {"Screenlines", "AUTOMATIC", [](const Settings& s) { EXPECT_FALSE(s.ScreenlinesAuto); }},
      {"ColorError", "-1", [](const Settings& s) { EXPECT_EQ(s.ColorError, 255); }},
      {"ColorError", "$4e", [](const Settings& s) { EXPECT_EQ(s.ColorError, 78); }},
      {"ColorError", "300", [](const Settings& s) { EXPECT_EQ(s.ColorError, 44); }},
      {"ColorText", "blue", [](const Settings& s) { EXPECT_EQ(s.ColorText, 0); }},
      {"NoRepeat", "-3", [](const Settings& s) { EXPECT_EQ(s.NoRepeat, -3); }},
      {"Charset", "cp437", [](const Settings& s) { EXPECT_EQ(s.Charset, CharsetChoice::Cp437); }},
      {"Charset", "utf-8", [](const Settings& s) { EXPECT_EQ(s.Charset, CharsetChoice::Utf8); }},
      {"Charset", "UTF8", [](const Settings& s) { EXPECT_EQ(s.Charset, CharsetChoice::Auto); }},
      {"Charset", "CP 437", [](const Settings& s) { EXPECT_EQ(s.Charset, CharsetChoice::Auto); }},
      {"Charset", "UTF-8 ", [](const Settings& s) { EXPECT_EQ(s.Charset, CharsetChoice::Auto); }},
      {"Charset", "", [](const Settings& s) { EXPECT_EQ(s.Charset, CharsetChoice::Auto); }},
      {"Taglines", "Fun/Tags.txt", [](const Settings& s) { EXPECT_EQ(s.Taglines.View(), "Fun/Tags.txt"); }},
      {"MarkSign", "~x~", [](const Settings& s) { EXPECT_EQ(s.MarkSign.View(), "~X~"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Key) + " = " + c.Written);
    // A new table for each case, so that no value carries over from the one before.
    ConfigTable table;
    RegisterBuiltInSettings(table);
    SetSettingByPrefix(table, std::string_view(c.Key), std::string_view(c.Written));
    c.Check(ParseSettings(table));
  }
}

TEST(ParseSettings, TheDefaults) {
  ConfigTable table;
  RegisterBuiltInSettings(table);
  const Settings parsed = ParseSettings(table);
  EXPECT_EQ(parsed.Taglines.View(), "tagfile.txt");
  EXPECT_FALSE(parsed.Shuffle);
  EXPECT_EQ(parsed.ColorText, 48);
  EXPECT_EQ(parsed.ColorBackground, 112);
  EXPECT_FALSE(parsed.ScreenlinesAuto);
  EXPECT_EQ(parsed.Screenlines, 25);
  EXPECT_EQ(parsed.Charset, CharsetChoice::Auto);
  EXPECT_EQ(parsed.NoRepeat, 0);
  EXPECT_TRUE(parsed.Signature.empty());
}

// The documents' settings tables, read back.
struct DocumentedSettings {
  // Compared without sorting, so a document must also list the settings in table order.
  std::vector<std::pair<std::string, std::string>> Defaults;  // name and default, in the document's order
  // Sorted because the README sets its keys in two columns, where reading order is not table
  // order.
  std::vector<std::pair<std::string, std::string>> Keys;      // name and shortest key, sorted
};

DocumentedSettings ReadmeSettings() {
  const std::vector<std::string> lines = SourceLines("README.md");
  DocumentedSettings documented;
  for (const auto& row : MarkdownTable(lines, "| Setting | Default | Meaning |"))
    if (row.size() >= 2) documented.Defaults.emplace_back(row[0], row[1] == "(empty)" ? "" : row[1]);
  // Each row holds two name and key pairs side by side, hence the steps of two. A blank name, such
  // as an odd number of settings leaves in the last row, is skipped.
  for (const auto& row : MarkdownTable(lines, "| Setting | Shortest key | Setting | Shortest key |"))
    for (std::size_t i = 0; i + 1 < row.size(); i += 2)
      if (!row[i].empty()) documented.Keys.emplace_back(row[i], row[i + 1]);
  std::sort(documented.Keys.begin(), documented.Keys.end());
  return documented;
}

// The man page's escapes for a backslash and a minus sign.
std::string Unescape(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only these two escapes are replaced; any other backslash, one at the very end included, is
    // copied as it stands. The text \-3 becomes -3.
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'e' || text[i + 1] == '-')) {
      plain += text[i + 1] == 'e' ? '\\' : '-';
      ++i;
    } else {
      plain += text[i];
    }
  }
  return plain;
}

// The man page gives each setting as `.BR Name " (default)"` after a `.TP`,
// and the shortest keys as one list in the settings' order.
DocumentedSettings ManPageSettings() {
  const std::vector<std::string> lines = SourceLines("doc/kelmo.1");
  DocumentedSettings documented;
  std::vector<std::string> keys;
  // True from the introducing sentence through the .BR lines directly under it; the first line of
  // another kind ends the list.
  bool in_keys = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line == "The shortest keys are") {
      in_keys = true;
    } else if (in_keys && line.starts_with(".BR ")) {
      for (std::string& key : FontRequestWords(line)) keys.push_back(std::move(key));
    } else {
      in_keys = false;
    }
    // `.BR Name " (default)"`, where the default is written "empty" when it is.
    const std::size_t default_at = line.find(" \" (");
    // The .TP line before it tells a setting's heading from a .BR line in running text.
    if (i > 0 && lines[i - 1] == ".TP" && line.starts_with(".BR ") && default_at != std::string::npos &&
        line.ends_with(")\"")) {
      // The marker found is 4 characters long and the line closes with 2 more, hence the 6. In .BR
      // Name " (default)" the marker is at 8 and the line has 21 characters, so the value starts
      // at 12 and is 21 - 8 - 6 = 7 long.
      const std::string value = Unescape(line.substr(default_at + 4, line.size() - default_at - 6));
      documented.Defaults.emplace_back(line.substr(4, default_at - 4), value == "empty" ? "" : value);
    }
  }
  // Keys and settings are paired by position alone, so unequal counts would attach keys to the
  // wrong names. ADD_FAILURE is used because gtest's fatal assertions need a function that returns
  // void.
  if (keys.size() == documented.Defaults.size())
    for (std::size_t i = 0; i < keys.size(); ++i) documented.Keys.emplace_back(documented.Defaults[i].first, keys[i]);
  else
    ADD_FAILURE() << "the man page lists " << keys.size() << " shortest keys for " << documented.Defaults.size()
                  << " settings";
  std::sort(documented.Keys.begin(), documented.Keys.end());
  return documented;
}

// The defaults stay in table order and in their written case, unlike the upper-cased ones in a
// ConfigTable.
DocumentedSettings FromTheTable() {
  DocumentedSettings expected;
  for (std::size_t i = 0; i < std::size(kBuiltInSettings); ++i) {
    const BuiltInSetting& setting = kBuiltInSettings[i];
    expected.Defaults.emplace_back(setting.Name, setting.Default);
    expected.Keys.emplace_back(setting.Name, ShortestKey(kBuiltInSettings, i));
  }
  std::sort(expected.Keys.begin(), expected.Keys.end());
  return expected;
}

TEST(Settings, ReadmeDocumentsEverySettingAsTheTableHasIt) {
  const DocumentedSettings expected = FromTheTable();
  const DocumentedSettings readme = ReadmeSettings();
  EXPECT_EQ(readme.Defaults, expected.Defaults);
  EXPECT_EQ(readme.Keys, expected.Keys);
}

TEST(Settings, ManPageDocumentsEverySettingAsTheTableHasIt) {
  const DocumentedSettings expected = FromTheTable();
  const DocumentedSettings man = ManPageSettings();
  EXPECT_EQ(man.Defaults, expected.Defaults);
  EXPECT_EQ(man.Keys, expected.Keys);
}

// The example kelmo.cfg names every setting by its whole name, set to its
// built-in value, as its first line says.
TEST(Settings, ExampleConfigSetsEverySettingToItsBuiltInValue) {
  std::vector<std::pair<std::string, std::string>> example;
  for (const std::string& line : SourceLines("examples/kelmo.cfg")) {
    if (line.empty() || line.starts_with("#")) continue;
    // Looking for the blank together with the sign leaves the name without a trailing blank. A
    // line that ends right after the sign gives an empty value.
    const std::size_t equals = line.find(" =");
    ASSERT_NE(equals, std::string::npos) << "not a setting line: " << line;
    example.emplace_back(line.substr(0, equals), Trim(line.substr(equals + 2), " "));
  }
  // Both sides are sorted, so the example may group settings as it likes, yet a missing or
  // repeated one still shows.
  std::sort(example.begin(), example.end());
  std::vector<std::pair<std::string, std::string>> expected = FromTheTable().Defaults;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(example, expected);
}

}  // namespace
