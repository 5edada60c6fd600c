#include "text/charset_detection.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr CharsetRule kAutoUtf8Locale{CharsetChoice::Auto, Charset::Utf8};
constexpr CharsetRule kAutoCLocale{CharsetChoice::Auto, Charset::Cp437};

TEST(CharsetDetector, DecidesOnTheBytesThenTheLineEndThenTheLocale) {
  struct Case {
    const char* What;
    std::string Bytes;
    Charset InUtf8Locale, InCLocale;
  };
  const Case cases[] = {
      {"UTF-8 with a 2-byte character", "na\xC3\xAFve\n", Charset::Utf8, Charset::Utf8},
      {"UTF-8 with a 4-byte character, CR LF", "\xF0\x9F\x98\x80\r\n", Charset::Utf8, Charset::Utf8},
      {"CP437 bytes",
       "Gr\x81\xE1"
       "e\n",
       Charset::Cp437, Charset::Cp437},
      {"UTF-8 then one stray byte", "\xC3\xA4 \x84", Charset::Cp437, Charset::Cp437},
      {"a character cut short by the end", "ok \xE2\x80", Charset::Cp437, Charset::Cp437},
      {"an overlong form", "\xC0\xAF", Charset::Cp437, Charset::Cp437},
      {"a surrogate", "\xED\xA0\x80", Charset::Cp437, Charset::Cp437},
      {"ASCII, first line end CR LF", "a\r\nb\n", Charset::Cp437, Charset::Cp437},
      {"ASCII, first line end LF", "a\nb\r\n", Charset::Utf8, Charset::Cp437},
      {"ASCII, first line end a lone CR", "a\rb\r\n", Charset::Utf8, Charset::Cp437},
      {"ASCII without a line end", "abc", Charset::Utf8, Charset::Cp437},
      {"nothing", "", Charset::Utf8, Charset::Cp437},
      {"a byte-order mark says UTF-8",
       "\xEF\xBB\xBF"
       "a\r\n",
       Charset::Utf8, Charset::Utf8},
      {"a mark that breaks off is CP437",
       "\xEF\xBB"
       "a\n",
       Charset::Cp437, Charset::Cp437},
      {"a byte 255 alone", "\xFF", Charset::Cp437, Charset::Cp437},
      // Byte 26 ends the text: neither the CR LF nor the high byte after it counts.
      {"a CR LF after a byte 26", "a\x1A\r\n\x84", Charset::Utf8, Charset::Cp437},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(DecideTextCharset(c.Bytes, kAutoUtf8Locale), c.InUtf8Locale);
    EXPECT_EQ(DecideTextCharset(c.Bytes, kAutoCLocale), c.InCLocale);
    // A forced set wins whatever the bytes say.
    EXPECT_EQ(DecideTextCharset(c.Bytes, {CharsetChoice::Cp437, Charset::Utf8}), Charset::Cp437);
    EXPECT_EQ(DecideTextCharset(c.Bytes, {CharsetChoice::Utf8, Charset::Cp437}), Charset::Utf8);
    // Fed in two pieces split anywhere, even inside a character, the answer is the same.
    for (std::size_t split = 0; split <= c.Bytes.size(); ++split) {
      CharsetDetector detector;
      detector.Feed(std::string_view(c.Bytes).substr(0, split));
      detector.Feed(std::string_view(c.Bytes).substr(split));
      ASSERT_EQ(detector.Decide(kAutoCLocale), c.InCLocale) << "split at " << split;
    }
  }
}

TEST(CharsetDetector, PlainAsciiIgnoresTheByteOrderMarkOnly) {
  for (const auto& [bytes, plain] : {std::pair<std::string, bool>{"abc\r\n", true},
                                     {"\xEF\xBB\xBF"
                                      "abc",
                                      true},
                                     {"\xEF\xBB\xBF\xC3\xA4", false},
                                     {"\x84", false},
                                     {"a\xEF\xBB\xBF", false}}) {
    CharsetDetector detector;
    detector.Feed(bytes);
    EXPECT_EQ(detector.PlainAscii(), plain) << testing::PrintToString(bytes);
  }
}

// Plain ASCII is passed over eight bytes a step: a character anywhere in a
// long ASCII run, whole or split between two blocks, decides as it does alone.
TEST(CharsetDetector, ACharacterAnywhereInALongAsciiRunCounts) {
  for (const std::string& character : {std::string("\xC3\xA4"), std::string("\x84"), std::string("\xE2\x80")}) {
    const Charset alone = [&] {
      CharsetDetector detector;
      detector.Feed(character);
      return detector.Decide(kAutoCLocale);
    }();
    for (std::size_t at = 0; at <= 20; ++at) {
      const std::string text = std::string(at, 'a') + character + std::string(20 - at, 'b');
      for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        CharsetDetector detector;
        detector.Feed(std::string_view(text).substr(0, cut));
        detector.Feed(std::string_view(text).substr(cut));
        EXPECT_EQ(detector.Decide(kAutoCLocale), alone) << "at " << at << ", cut " << cut;
        EXPECT_FALSE(detector.PlainAscii());
      }
    }
  }
}

TEST(FeedTextEnd, StartsAtALineStartUnlessItHasTheWholeText) {
  // The window opens inside a character and inside a CR LF: both are skipped.
  const std::string tail = "\xA4 more\r\nHi\n";
  CharsetDetector detector;
  FeedTextEnd(detector, tail, false);
  EXPECT_EQ(detector.Decide(kAutoUtf8Locale), Charset::Utf8);  // plain ASCII, first line end LF
  CharsetDetector whole;
  FeedTextEnd(whole, tail, true);
  EXPECT_EQ(whole.Decide(kAutoUtf8Locale), Charset::Cp437);
  // One long line: only the continuation bytes at its front go.
  CharsetDetector one_line;
  FeedTextEnd(one_line, "\x9F\x98\x80 caf\xC3\xA9", false);
  EXPECT_EQ(one_line.Decide(kAutoCLocale), Charset::Utf8);
  // Nothing after a byte 26 is text.
  CharsetDetector cut;
  FeedTextEnd(cut, "Hi\n\x1A\x84", true);
  EXPECT_EQ(cut.Decide(kAutoUtf8Locale), Charset::Utf8);
  // Not even where the window's first line end lies after the byte 26.
  CharsetDetector cut_first;
  FeedTextEnd(cut_first, "a\x1A\x84\r\n\x84", false);
  EXPECT_EQ(cut_first.Decide(kAutoUtf8Locale), Charset::Utf8);
}

}  // namespace
