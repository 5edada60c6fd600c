/*
 * Checks the filter from typed text to the tagline numbers it leaves. Filtered runs the whole path
 * anew for one text; the narrowing test instead keeps one vector across growing texts and compares
 * it with Filtered at each step. The lists are small enough to check the expected numbers by hand.
 */
#include "browser/tagline_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TaglineList Taglines(const std::vector<std::string>& texts) {
  TaglineList list;
  for (const std::string& text : texts) EXPECT_TRUE(list.Add(text));
  return list;
}

// The list and the typed text have a set each, as a CP437 tagfile may be filtered from a UTF-8
// terminal. The numbers returned are 1-based.
std::vector<int> Filtered(const TaglineList& taglines, Charset list_set, std::string_view text, Charset typed_set) {
  const FoldedTaglines folded = FoldTaglines(taglines, list_set);
  std::vector<int> shown = AllTaglines(static_cast<int>(taglines.size()));
  KeepMatching(shown, folded, FilterWords(text, typed_set));
  return shown;
}

TEST(TaglineFilter, KeepsTheTaglinesThatHoldEveryWordInAnyOrderAndCase) {
  // The bytes are CP437, written as escapes. The third literal is split after \xE1 because a hex
  // escape takes in every hex digit that follows it, and the "e" is one.
  const TaglineList cp437 = Taglines({
      "All you need is LOVE",  // 1
      "Lovely weather today",  // 2
      "Gr\x9A\xE1"
      "e aus K\x99ln",                    // 3  GrÜße aus Köln
      "Weather: lovely, said the cat",    // 4
      "...[more.tag] for the cat lover",  // 5
      "K\x84se und Sch\x94nes",           // 6  Käse und Schönes
  });
  struct Case {
    std::string Text;
    Charset Typed;
    std::vector<int> Shown;
  };
  // A word may match inside another: "love" finds "Lovely" in 2 and "lover" in 5. "cat cat" asks
  // for the same word twice, so one "cat" in a tagline is enough.
  const Case cases[] = {
      {"", Charset::Cp437, {1, 2, 3, 4, 5, 6}},
      {"   ", Charset::Cp437, {1, 2, 3, 4, 5, 6}},
      {"love", Charset::Cp437, {1, 2, 4, 5}},
      {"LOVELY WEATHER", Charset::Cp437, {2, 4}},
      {"weather lovely", Charset::Cp437, {2, 4}},
      {"  cat   weather ", Charset::Cp437, {4}},
      {"cat cat", Charset::Cp437, {4, 5}},
      {"love zebra", Charset::Cp437, {}},
      {"r:", Charset::Cp437, {4}},
      {"...[", Charset::Cp437, {5}},
      // The umlauts in either case, typed in either set.
      {"gr\x81\xe1"
       "e k\x99LN",
       Charset::Cp437,
       {3}},
      {"GR\xC3\x9C\xC3\x9F"
       "E",
       Charset::Utf8,
       {3}},
      {"sch\xC3\x96n k\xC3\x84se", Charset::Utf8, {6}},
      {"\xC3\xA4", Charset::Utf8, {6}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Filtered(cp437, Charset::Cp437, c.Text, c.Typed), c.Shown) << testing::PrintToString(c.Text);

  const TaglineList utf8 =
      Taglines({"\xC3\x84RGER \xC3\x9C"
                "BER \xC3\x96L",
                "\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", "plain ascii"});  // ÄRGER ÜBER ÖL, Σοφία
  EXPECT_EQ(Filtered(utf8, Charset::Utf8,
                     "\x81"
                     "ber \x84rger",
                     Charset::Cp437),
            (std::vector<int>{1}));
  EXPECT_EQ(Filtered(utf8, Charset::Utf8, "\xCF\x83\xCE\xBF\xCF\x86", Charset::Utf8), (std::vector<int>{2}));  // σοφ
  EXPECT_EQ(Filtered(utf8, Charset::Utf8, "ASCII", Charset::Utf8), (std::vector<int>{3}));
}

// Typing on narrows what is shown already; the result is the one a filter of
// the whole list gives, also after a word has been started anew.
TEST(TaglineFilter, NarrowingWhatIsShownGivesWhatTheWholeListGives) {
  std::vector<std::string> texts;
  for (int i = 0; i < 300; ++i)
    texts.push_back(std::to_string(i) + (i % 3 == 0 ? " Fizz" : "") + (i % 5 == 0 ? " BUZZ" : "") + " x");
  const TaglineList taglines = Taglines(texts);
  const FoldedTaglines folded = FoldTaglines(taglines, Charset::Cp437);
  std::vector<int> shown = AllTaglines(300);
  const std::string typed = "1 fizz buzz 5";
  for (std::size_t n = 1; n <= typed.size(); ++n) {
    const std::string text = typed.substr(0, n);
    // Narrowing in place works because the words of a longer text contain those of the shorter
    // one: a number dropped for "fi" could not return for "fizz".
    KeepMatching(shown, folded, FilterWords(text, Charset::Cp437));
    EXPECT_EQ(shown, Filtered(taglines, Charset::Cp437, text, Charset::Cp437)) << text;
  }
  // "fizz" and "buzz" leave the multiples of 15; of these 15, 105, 135, 150, 165 and 195 hold both
  // a 1 and a 5.
  EXPECT_EQ(shown, (std::vector<int>{16, 106, 136, 151, 166, 196}));  // tagline n is n - 1
}

TEST(TaglineFilter, AnEmptyListShowsNothing) {
  EXPECT_EQ(Filtered({}, Charset::Cp437, "", Charset::Cp437), std::vector<int>{});
  EXPECT_EQ(Filtered({}, Charset::Cp437, "a", Charset::Cp437), std::vector<int>{});
}

}  // namespace
