#include "text/line_end_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr auto kNone = std::nullopt;

// Fed in pieces at the given cuts (offsets, in order).
LineEndScan FedAt(std::string_view text, const std::vector<std::size_t>& cuts, std::size_t& text_bytes) {
  LineEndScan scan;
  text_bytes = 0;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    text_bytes += scan.Feed(text.substr(from, cut - from));
    from = cut;
  }
  text_bytes += scan.Feed(text.substr(from));
  return scan;
}

// The rule written out plainly: the first CR or LF before the first byte 26;
// a CR right before an LF is CR LF, any other CR a lone CR.
std::optional<LineEnd> Model(std::string_view text) {
  text = text.substr(0, text.find(kEndOfText));
  const std::size_t first = text.find_first_of("\r\n");
  if (first == std::string_view::npos) return kNone;
  if (text[first] == '\n') return LineEnd::Lf;
  return text.substr(first, 2) == "\r\n" ? LineEnd::CrLf : LineEnd::Cr;
}

}  // namespace

TEST(LineEndScan, FirstLineEndOfTheText) {
  struct Case {
    const char* What;
    std::string Text;
    std::optional<LineEnd> Found;
    bool Ended;
  };
  const Case cases[] = {
      {"empty", "", kNone, false},
      {"no line end", "aaa", kNone, false},
      {"CR LF", "a\r\nb", LineEnd::CrLf, false},
      {"LF", "a\nb\r\n", LineEnd::Lf, false},
      {"lone CR", "a\rb\r\n", LineEnd::Cr, false},
      {"LF CR is an LF first", "\n\r", LineEnd::Lf, false},
      {"CR CR LF: the first CR is lone", "\r\r\n", LineEnd::Cr, false},
      {"a CR at the end of the text is lone", "a\r", LineEnd::Cr, false},
      {"a CR before a byte 26 is lone", "a\r\x1a\n", LineEnd::Cr, true},
      {"byte 26 before any line end", "a\x1a\r\n", kNone, true},
      {"byte 26 first", "\x1a\n", kNone, true},
      {"byte 26 after the first line end", "a\n\x1a", LineEnd::Lf, true},
      {"line ends after a byte 26 are not looked at", "a\x1a" + std::string(300, 'b') + "\r\n", kNone, true},
  };
  for (const Case& c : cases) {
    const std::string_view text = c.Text;
    const std::size_t text_length = std::min(text.find(kEndOfText), text.size());
    // Whole, at every cut into two blocks, and a byte at a time.
    std::vector<std::vector<std::size_t>> ways{{}};
    for (std::size_t cut = 0; cut <= text.size(); ++cut) ways.push_back({cut});
    std::vector<std::size_t> every_byte;
    for (std::size_t cut = 1; cut < text.size(); ++cut) every_byte.push_back(cut);
    ways.push_back(every_byte);
    for (const auto& cuts : ways) {
      std::size_t text_bytes = 0;
      const LineEndScan scan = FedAt(text, cuts, text_bytes);
      EXPECT_EQ(scan.Found(), c.Found) << c.What << ", " << cuts.size() << " cuts";
      EXPECT_EQ(scan.Ended(), c.Ended) << c.What;
      EXPECT_EQ(text_bytes, text_length) << c.What;
    }
  }
}

// Every text of up to 7 bytes of {a, CR, LF, 26}, fed whole and at every cut
// into two blocks: the split CR is carried, and nothing past byte 26 counts.
TEST(LineEndScan, EveryShortTextAtEveryCut) {
  constexpr char kBytes[] = {'a', '\r', '\n', kEndOfText};
  std::vector<std::string> texts{""};
  for (std::size_t from = 0; texts.back().size() < 7;) {
    const std::size_t to = texts.size();
    for (std::size_t i = from; i < to; ++i)
      for (char c : kBytes) texts.push_back(texts[i] + c);
    from = to;
  }
  ASSERT_EQ(texts.size(), 21'845u);
  for (const std::string& text : texts) {
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      std::size_t text_bytes = 0;
      const LineEndScan scan = FedAt(text, {cut}, text_bytes);
      ASSERT_EQ(scan.Found(), Model(text)) << "cut at " << cut;
      ASSERT_EQ(text_bytes, std::min(text.find(kEndOfText), text.size()));
    }
  }
}

TEST(LineEndScan, DoneOnceNothingCanChangeTheResult) {
  LineEndScan scan;
  scan.Feed("ab\r");
  EXPECT_FALSE(scan.Done());  // the next byte decides
  EXPECT_EQ(scan.Found(), LineEnd::Cr);
  scan.Feed("\nc");
  EXPECT_TRUE(scan.Done());
  EXPECT_EQ(scan.Found(), LineEnd::CrLf);
  EXPECT_EQ(scan.Feed("\x1a"), 0u);
  EXPECT_TRUE(scan.Ended());
  EXPECT_EQ(scan.Feed("more"), 0u);
}
