#include "browser/recent_taglines.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include "browser/random_pick.h"
#include "store/recent_file.h"
#include "support/browser_test.h"

namespace {

using Taglines = std::vector<std::string>;

class RecentTaglinesTest : public BrowserTest {
 protected:
  RecentTaglinesTest() { run_.RecentFile = (folder_.Path() / "state/kelmo/recent").string(); }
  Taglines OnDisk() const { return ReadRecentFile(run_.RecentFile); }
};

TEST_F(RecentTaglinesTest, NoRepeatIsANumberFrom0To1000) {
  const std::pair<const char*, int> cases[] = {{"0", 0},    {"3", 3},     {"1000", 1000}, {"1001", 1000}, {"-5", 0},
                                               {"$10", 16}, {"three", 0}, {"3 ", 0},      {"", 0},        {" 7", 7}};
  for (const auto& [value, count] : cases) {
    Set("NoRepeat", value);
    EXPECT_EQ(NoRepeatCount(run_), count) << '"' << value << '"';
  }
  Set("n", "12");  // the shortest key
  EXPECT_EQ(NoRepeatCount(run_), 12);
}

TEST_F(RecentTaglinesTest, RememberedNewestLastOnceEachAtMostNoRepeat) {
  Set("NoRepeat", "3");
  for (const char* tagline : {"one", "  two ", "three", "one", "four", "   "})
    RememberTagline(run_, tagline, Charset::Utf8);
  EXPECT_EQ(OnDisk(), (Taglines{"three", "one", "four"}));
  EXPECT_EQ(RecentTaglines(run_), OnDisk());
  // A smaller NoRepeat keeps away from fewer, the newest.
  Set("NoRepeat", "2");
  EXPECT_EQ(RecentTaglines(run_), (Taglines{"one", "four"}));
}

TEST_F(RecentTaglinesTest, NothingIsReadOrWrittenWithout) {
  // NoRepeat 0: no file made, and one that is there is not read.
  RememberTagline(run_, "one", Charset::Utf8);
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "state"));
  Set("NoRepeat", "3");
  RememberTagline(run_, "one", Charset::Utf8);
  Set("NoRepeat", "0");
  EXPECT_EQ(RecentTaglines(run_), Taglines());
  // No place for the file.
  Set("NoRepeat", "3");
  run_.RecentFile.clear();
  RememberTagline(run_, "two", Charset::Utf8);
  EXPECT_EQ(RecentTaglines(run_), Taglines());
}

TEST(RememberedText, OneTaglineInEitherSetWithoutTheBlanksAround) {
  EXPECT_EQ(RememberedText("  caf\x82 au lait ", Charset::Cp437), "caf\xc3\xa9 au lait");
  EXPECT_EQ(RememberedText("caf\xc3\xa9 au lait", Charset::Utf8), "caf\xc3\xa9 au lait");
  EXPECT_EQ(RememberedText("   ", Charset::Utf8), "");
}

TEST(PickAvoidingRecent, UniformAmongTheTaglinesNotRecent) {
  // A fixed generator: the counts are the same in every run, so the bound is
  // a check of the draw and never a flaky one.
  RandomGenerator generator;
  generator.State.seed(17);
  const std::array<std::string_view, 8> candidates = {"a", "b", "c", "d", "e", "f", "g", "h"};
  const std::vector<std::string> recent = {"x", "c", "f", "a"};  // "x" is in no list
  constexpr int kDraws = 50000;
  std::array<int, 8> counts{};
  for (int i = 0; i < kDraws; ++i) ++counts[PickAvoidingRecent(generator, candidates, recent)];
  EXPECT_EQ(counts[0] + counts[2] + counts[5], 0);
  const double expected = kDraws / 5.0;
  double chi_square = 0;
  for (const std::size_t i : {1, 3, 4, 6, 7}) chi_square += (counts[i] - expected) * (counts[i] - expected) / expected;
  // 18.47 is the 0.1% point for 4 degrees of freedom.
  EXPECT_LT(chi_square, 18.47);
}

TEST(PickAvoidingRecent, EveryCandidateRecentGivesTheLeastRecentlyUsed) {
  const struct {
    std::vector<std::string_view> Candidates;
    std::vector<std::string> Recent;
    std::set<std::size_t> Picks;
  } cases[] = {
      {{"a", "b", "c"}, {"c", "a", "b"}, {2}},
      {{"a", "b", "c"}, {"b", "c", "a"}, {1}},
      {{"a", "b", "c"}, {"c", "x", "b", "a"}, {2}},  // others between count for nothing
      {{"a", "b", "a"}, {"a", "b"}, {0, 2}},         // one text twice: either line
  };
  for (const auto& c : cases) {
    std::set<std::size_t> picks;
    RandomGenerator generator;
    for (unsigned seed = 0; seed < 50; ++seed) {
      generator.State.seed(seed);
      picks.insert(PickAvoidingRecent(generator, c.Candidates, c.Recent));
    }
    EXPECT_EQ(picks, c.Picks) << c.Recent.front();
  }
}

TEST_F(RecentTaglinesTest, RandomTaglineKeepsAwayFromTheRecentOnes) {
  // A CP437 tagfile; what was remembered of it reads in UTF-8.
  WriteTagfile("t.txt", {"...[more.txt]", "one", "tw\x94", "three", "four"});
  BrowserState state;
  ASSERT_TRUE(OpenTagfile(state, "t.txt"));
  ASSERT_TRUE(WriteRecentFile(run_.RecentFile, {"tw\xc3\xb6", "four", "one"}));
  const auto drawn = [&] {
    std::set<int> marked;
    for (unsigned seed = 0; seed < 100; ++seed) {
      run_.Random.State.seed(seed);
      EXPECT_TRUE(RandomTagline(run_, state));
      marked.insert(state.Current);
    }
    return marked;
  };
  Set("NoRepeat", "3");
  EXPECT_EQ(drawn(), std::set<int>{4});
  Set("NoRepeat", "2");
  EXPECT_EQ(drawn(), (std::set<int>{3, 4}));
  Set("NoRepeat", "0");
  EXPECT_EQ(drawn(), (std::set<int>{2, 3, 4, 5}));
}

}  // namespace
