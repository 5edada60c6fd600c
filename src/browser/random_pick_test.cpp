#include "browser/random_pick.h"

#include <chrono>
#include <set>
#include <thread>

#include "browser/recent_taglines.h"
#include "config/settings.h"
#include "support/browser_test.h"
#include "support/screen_picture.h"

namespace {

class RandomPickTest : public BrowserTest {
 protected:
  // A list whose first 10 taglines begin with "..." and whose last 5 do not.
  void LoadDotsThenPlain(BrowserState& state) {
    std::vector<std::string> lines;
    // Both kinds of "..." line take turns, with and without a bracketed name, since the draw must
    // skip either. Taglines 1 to 10 are then barred and 11 to 15 may be drawn.
    for (int i = 1; i <= 10; ++i) lines.push_back(i % 2 ? "...[more.txt]" : "... and so on");
    for (int i = 1; i <= 5; ++i) lines.push_back("plain " + std::to_string(i));
    WriteTagfile("t.txt", lines);
    ASSERT_TRUE(OpenTagfile(state, "t.txt"));
  }

  // A fresh run of the first level with `keys`, for tests that need several.
  std::string FreshRun(std::vector<KeyPair> keys, std::string_view tagfile) {
    ScriptedBackend fresh_backend(std::move(keys));
    ::Run fresh(fresh_backend);
    UseBuiltInSettings(fresh);
    StandInTagging fresh_tagging;
    fresh_tagging.Level(fresh, tagfile, "MSG.TMP");
    return fresh_tagging.Written.empty() ? std::string() : fresh_tagging.Written.back();
  }
};

TEST_F(RandomPickTest, RandomTaglineNeverMarksADotsLineAndReachesEveryOther) {
  BrowserState state;
  LoadDotsThenPlain(state);
  std::set<int> marked;
  // Two draws in three hit a "..." line here (10 of 15) and must be repeated. Over 500 seeds the
  // chance that one of the five plain lines never comes up is negligible.
  for (unsigned seed = 0; seed < 500; ++seed) {
    run_.Random.State.seed(seed);
    ASSERT_TRUE(RandomTagline(run_, state));
    ASSERT_GE(state.Current, 11) << "seed " << seed;
    ASSERT_LE(state.Current, 15) << "seed " << seed;
    marked.insert(state.Current);
  }
  EXPECT_EQ(marked.size(), 5u);
}

// What the filter shows: dots lines 1 and 3, plain ones 11, 12 and 15.
TEST_F(RandomPickTest, RandomTaglineAmongDrawsOnlyThePlainLinesGiven) {
  BrowserState state;
  LoadDotsThenPlain(state);
  const std::vector<int> shown = {1, 3, 11, 12, 15};
  for (const bool recent : {false, true}) {
    if (recent) {
      // Tagline 11 was written lately: the draw keeps away from it.
      Set("NoRepeat", "5");
      run_.RecentFile = "recent";
      RememberTagline(run_, "plain 1", Charset::Cp437);
    }
    std::set<int> marked;
    for (unsigned seed = 0; seed < 300; ++seed) {
      run_.Random.State.seed(seed);
      ASSERT_TRUE(RandomTaglineAmong(run_, state, shown));
      marked.insert(state.Current);
    }
    EXPECT_EQ(marked, (recent ? std::set<int>{12, 15} : std::set<int>{11, 12, 15}));
  }
  state.Current = 7;
  EXPECT_FALSE(RandomTaglineAmong(run_, state, std::vector<int>{1, 3}));
  EXPECT_FALSE(RandomTaglineAmong(run_, state, std::vector<int>{}));
  EXPECT_EQ(state.Current, 7);
}

TEST_F(RandomPickTest, RandomTaglineEndsWhenThereIsNothingToChoose) {
  // Only "..." lines, no bytes at all, and only blank lines: a draw that repeats until it hits a
  // plain line would never end on the first.
  for (const std::string bytes : {"...\r\n...[x.txt]\r\n....\r\n", "", "\r\n\r\n"}) {
    WriteBytes("t.txt", bytes);
    BrowserState state;
    ASSERT_TRUE(OpenTagfile(state, "t.txt"));
    // A value set beforehand shows that a failed draw leaves Current alone.
    state.Current = 2;
    EXPECT_FALSE(RandomTagline(run_, state));
    EXPECT_EQ(state.Current, 2);
  }
}

TEST_F(RandomPickTest, PickShuffleFileChoosesAmongTheMatchingFilesOnly) {
  WriteTagfile("a.tag", {"a"});
  WriteTagfile("B.TAG", {"b"});
  WriteTagfile("c.tag", {"c"});
  WriteTagfile("d.txt", {"d"});
  WriteTagfile(".hidden.tag", {"h"});
  // A folder whose name fits the pattern must not be picked, nor the hidden file or d.txt; the
  // case of the extension does not matter.
  std::filesystem::create_directory("folder.tag");
  std::set<std::string> picked;
  // Each pick seeds the generator from the clock; a hundredth apart they differ.
  for (int i = 0; i < 40; ++i) {
    picked.insert(PickShuffleFile(run_, "*.TAG"));
    std::this_thread::sleep_for(std::chrono::milliseconds(11));
  }
  EXPECT_EQ(picked, (std::set<std::string>{"a.tag", "B.TAG", "c.tag"}));
  EXPECT_EQ(PickShuffleFile(run_, "*.none"), "");
}

TEST_F(RandomPickTest, PickShuffleFileGivesThePathOfTheFolderFoundAndTheNameListed) {
  std::filesystem::create_directory("shuffle");
  WriteTagfile("shuffle/only.tag", {"from the folder"});
  const std::string absolute = folder_.Path().string() + "/shuffle/";
  // A folder_ written in another case, or with '\\', is found all the same.
  const std::pair<std::string, std::string> cases[] = {
      {absolute + "*.tag", absolute + "only.tag"}, {absolute + "*.TAG", absolute + "only.tag"},
      {"shuffle/*.tag", "shuffle/only.tag"},       {"SHUFFLE/*.TAG", "shuffle/only.tag"},
      {"Shuffle\\*.tag", "shuffle/only.tag"},
  };
  for (const auto& [pattern, path] : cases) EXPECT_EQ(PickShuffleFile(run_, pattern), path) << pattern;
  // A folder_ name of any length: one that no system takes matches nothing.
  EXPECT_EQ(PickShuffleFile(run_, std::string(300, 'x') + "/*.tag"), "");
}

TEST_F(RandomPickTest, SilentPickOfAFileWhoseFolderAndNamePass80Characters) {
  const std::string folder = std::string(120, 'f');
  std::filesystem::create_directory(folder);
  // The path comes to 325 characters (120 + 1 + 204), yet each part stays below the 255 that
  // common file systems allow for one name.
  WriteTagfile(folder + "/" + std::string(200, 'n') + ".tag", {"far away"});
  WriteTagfile("t.txt", {"own"});
  Set(kShuffle, "YES");
  Set(kShuffleFiles, folder + "/*.tag");
  EXPECT_EQ(TagLevel("t.txt"), "far away");
}

TEST_F(RandomPickTest, ABackslashInAListedNameIsPartOfThatName) {
  WriteTagfile("t.txt", {"own"});
  // In a pattern '\\' separates folders, but in a name read from the disk it must stay. Turned
  // into '/', the path would name no file, and SilentPick would return nothing, as it tries the
  // own tagfile only when no file matches.
  WriteTagfile("dos\\name.tag", {"the listed file"});
  Set(kShuffle, "YES");
  EXPECT_EQ(PickShuffleFile(run_, "*.tag"), "dos\\name.tag");
  EXPECT_EQ(TagLevel("t.txt"), "the listed file");
}

TEST_F(RandomPickTest, SilentPickTagsWithoutTheFullScreen) {
  WriteTagfile("t.txt", {"own"});
  WriteTagfile("a.tag", {"...[t.txt]", "alpha"});
  WriteTagfile("b.tag", {"beta"});
  Set(kShuffle, "yes");
  BrowserState state;
  const std::string picked = Browse(state, "t.txt");
  // Either shuffle file may be drawn, so both plain lines are right; the "..." line of a.tag and
  // the tagfile's "own" are not.
  EXPECT_TRUE(picked == "alpha" || picked == "beta") << picked;
  EXPECT_FALSE(backend_.FullScreenStarted());
  EXPECT_EQ(backend_.KeysRead(), 0);
  EXPECT_TRUE(backend_.PlainLines().empty());
  EXPECT_EQ(Shown().CurrentAttr, 7);
  EXPECT_EQ(Shown().CursorShape, 0x8607);
  EXPECT_EQ(state.List, nullptr);
}

TEST_F(RandomPickTest, SilentPickWithoutAShuffleFileUsesTheTagfile) {
  WriteTagfile("t.txt", {"...[t.txt]", "own"});
  Set(kShuffle, "YES");
  EXPECT_EQ(TagLevel("t.txt"), "own");
  EXPECT_FALSE(backend_.FullScreenStarted());
}

TEST_F(RandomPickTest, SilentPickWithNothingToChooseSaysSoAndWaitsForNothing) {
  const struct {
    const char* Why;
    std::vector<std::string> ShuffleFile;  // empty: no a.tag
    const char* Tagfile;
  } cases[] = {
      {"the shuffle file has only \"...\" lines", {"...", "...[t.txt]"}, "t.txt"},
      {"no shuffle file and no tagfile", {}, "missing.txt"},
      {"no shuffle file and an empty tagfile", {}, "empty.txt"},
  };
  WriteTagfile("t.txt", {"own"});
  WriteTagfile("empty.txt", {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    std::filesystem::remove("a.tag");
    if (!c.ShuffleFile.empty()) WriteTagfile("a.tag", c.ShuffleFile);
    ScriptedBackend quiet;
    ::Run fresh(quiet);
    UseBuiltInSettings(fresh);
    SetSetting(fresh, kShuffle, "YES");
    fresh.NestingDepth = 1;
    BrowserState state;
    SetTagfile(state, c.Tagfile);
    testing::internal::CaptureStderr();
    EXPECT_EQ(BrowseTagfile(fresh, state, [](::Run&, std::string_view, std::string_view) {}).Text.Str(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "kelmo: no tagline to pick\n");
    EXPECT_FALSE(quiet.FullScreenStarted());
    EXPECT_EQ(quiet.KeysRead(), 0);
  }
}

TEST_F(RandomPickTest, SilentPickWithoutMemoryShowsTheFailureScreen) {
  WriteTagfile("t.txt", {"own"});
  Set(kShuffle, "YES");
  // Makes opening the picked list fail, which SilentPick answers with the failure screen instead
  // of the line on stderr. The count goes back to 0 below so that no refusal is left over.
  refused_list_blocks = 1;
  backend_.Type("x");
  EXPECT_EQ(TagLevel("t.txt"), "");
  refused_list_blocks = 0;
  EXPECT_EQ(RowPicture(backend_.Frames().back(), 12, 25, 48), "KELMO: Not enough memory");
}

TEST_F(RandomPickTest, SilentPickAmongTenThousandShuffleFiles) {
  std::filesystem::create_directory("many");
  for (int i = 0; i < 10'000; ++i) {
    std::string name = "f";
    name += std::to_string(i);
    WriteTagfile("many/" + name + ".tag", {"tagline of " + name});
  }
  WriteTagfile("t.txt", {"own"});
  Set(kShuffle, "YES");
  Set(kShuffleFiles, "many/*.tag");
  const std::string picked = TagLevel("t.txt");
  EXPECT_TRUE(picked.starts_with("tagline of f")) << picked;
  const std::string file = PickShuffleFile(run_, GetSetting(run_.Config, kShuffleFiles).View());
  // Which file is drawn is open, so the prefix and the file's existence are checked instead of a
  // name.
  EXPECT_TRUE(file.starts_with("many/f")) << file;
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(RandomPickTest, ShufflePickTakesATaglineOfAShuffleFile) {
  WriteTagfile("t.txt", NumberedTaglines(5, "own "));
  // The only plain line there, so the result does not hang on the draw. One key is enough, because
  // R accepts its pick without a CR.
  WriteTagfile("s.tag", {"...[t.txt]", "shuffled"});
  backend_.Type("R");
  EXPECT_EQ(TagLevel("t.txt"), "shuffled");
  EXPECT_EQ(backend_.KeysRead(), 1);
}

// The list shown always belongs to the level's tagfile, so that a later store
// never writes a shuffle file's taglines under its name.
TEST_F(RandomPickTest, ShufflePickWithNothingToChooseThereBringsTheOwnListBack) {
  WriteTagfile("t.txt", NumberedTaglines(5, "own "));
  WriteTagfile("s.tag", {"...", "...[t.txt]", "... more"});
  BrowserState state;
  PressScan(Scan::Down);
  backend_.Type("R\r");
  // Down marks tagline 2, R finds nothing to choose and leaves the mark, and CR takes it. A count
  // of 5, not 3, shows that the own list is loaded again.
  EXPECT_EQ(Browse(state, "t.txt"), "own 2");
  EXPECT_EQ(backend_.KeysRead(), 3);
  EXPECT_EQ(state.Count, 5);
  // The frame shown after R: the own rows, the marker where it was.
  const Screen& after_r = backend_.Frames()[2];
  // Tagline n stands on row n + 2, so rows 3 and 7 hold the first and the last of the five.
  EXPECT_EQ(RowPicture(after_r, 3, 6, 10), "own 1");
  EXPECT_EQ(RowPicture(after_r, 7, 6, 10), "own 5");
  EXPECT_EQ(after_r.At(6, 4).Attr, 96);
}

TEST_F(RandomPickTest, ShufflePickWithoutAMatchPicksFromTheListShown) {
  // No file here matches the default pattern *.tag.
  WriteTagfile("t.txt", {"...[t.txt]", "own 1", "own 2", "own 3"});
  // Nothing seeds the generator then, so two runs mark the same tagline.
  const std::string first = FreshRun({KeyPair{'R', 0}}, "t.txt");
  const std::string second = FreshRun({KeyPair{'R', 0}}, "t.txt");
  EXPECT_TRUE(first.starts_with("own ")) << first;
  // With three plain lines, differently seeded runs would still agree about one time in three.
  EXPECT_EQ(first, second);
}

// ShuffleWeight TAGLINE over a file of 1 tagline and one of 1,000: each of
// the 1,001 equally likely, so the single one comes up about once in 1,001
// draws, not once in two as a draw of the file first would have it.
TEST(DrawAmongAllTaglines, EveryTaglineOfEveryFileIsEquallyLikely) {
  RandomGenerator generator;  // the fixed state: the same draws every run
  const std::int64_t counts[] = {1, 1000};
  constexpr int kDraws = 1'001'000;
  std::vector<int> hits(1001);
  for (int i = 0; i < kDraws; ++i) {
    const TaglineDraw draw = DrawAmongAllTaglines(generator, counts);
    ASSERT_LT(draw.Index, counts[draw.File]);
    ++hits[draw.File == 0 ? 0 : 1 + static_cast<std::size_t>(draw.Index)];
  }
  // 1,000 expected each; five standard deviations (about 158) either way.
  for (std::size_t i = 0; i < hits.size(); ++i) {
    EXPECT_GT(hits[i], 840) << "tagline " << i;
    EXPECT_LT(hits[i], 1160) << "tagline " << i;
  }
  // A file with nothing to choose is never drawn.
  const std::int64_t with_empty[] = {0, 3, 0};
  for (int i = 0; i < 100; ++i) EXPECT_EQ(DrawAmongAllTaglines(generator, with_empty).File, 1u);
}

TEST_F(RandomPickTest, ShuffleWeightIsFileUnlessItIsTagline) {
  for (const auto& [value, weight] :
       {std::pair{"FILE", ShuffleWeight::File}, std::pair{"tagline", ShuffleWeight::Tagline},
        std::pair{"TAGLINES", ShuffleWeight::File}, std::pair{"", ShuffleWeight::File}}) {
    Set(kShuffleWeight, value);
    EXPECT_EQ(run_.Settings.ShuffleWeight, weight) << value;
  }
}

// The picks never take a binary file, nor, by TAGLINE, a tagline that a
// fortune file or a ruler would not list.
TEST_F(RandomPickTest, ShufflePicksTakeTextFilesOnlyByEitherWeight) {
  using namespace std::string_literals;
  WriteTagfile("t.txt", {"own"});
  WriteBytes("index.tag", "\0\0\0\x02\0\0\0\x05text after a NUL\r\n"s);
  WriteBytes("fortune.tag", "A quote\nof two lines\n%\nthe one\n%\n-----\n%\n");
  WriteBytes("blank.tag", "   \r\n====\r\n");
  Set(kShuffle, "YES");
  for (const char* weight : {"FILE", "TAGLINE"}) {
    SCOPED_TRACE(weight);
    Set(kShuffleWeight, weight);
    for (int i = 0; i < 30; ++i) {
      BrowserState state;
      const std::string picked = Browse(state, "t.txt");
      // FILE may draw the file without a tagline: nothing is picked then.
      EXPECT_TRUE(picked == "the one" || (picked.empty() && weight == std::string("FILE"))) << picked;
    }
  }
}

// R by TAGLINE marks the drawn tagline in the file it loads.
TEST_F(RandomPickTest, ShufflePickByTaglineMarksATaglineOfTheFileItLoads) {
  WriteTagfile("t.txt", {"own 1", "own 2"});
  WriteTagfile("a.tag", {"...[t.txt]", "alpha 1", "alpha 2"});
  WriteTagfile("b.tag", {"beta 1"});
  Set(kShuffleWeight, "TAGLINE");
  std::set<std::string> picked;
  for (int i = 0; i < 60; ++i) {
    ScriptedBackend keys({KeyPair{'R', 0}});
    ::Run fresh(keys);
    UseBuiltInSettings(fresh);
    SetSetting(fresh, kShuffleWeight, "TAGLINE");
    StandInTagging tagging;
    tagging.Level(fresh, "t.txt", "MSG.TMP");
    ASSERT_EQ(tagging.Written.size(), 1u);
    picked.insert(tagging.Written.back());
  }
  EXPECT_EQ(picked, (std::set<std::string>{"alpha 1", "alpha 2", "beta 1"}));
}

}  // namespace
