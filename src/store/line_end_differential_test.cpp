// The four first-line-end scanners that came before LineEndScan, held against
// it over every text of up to 7 bytes of {a, CR, LF, 26}: the text reader,
// the appender's style, the store's InsertionScan and the character-set
// decision's CR LF test. Each difference is named here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/files.h"
#include "store/tagfile_store.h"
#include "support/scratch_folder.h"
#include "text/charset_detection.h"
#include "text/line_end_scan.h"

namespace {

std::vector<std::string> AllTexts() {
  constexpr char kBytes[] = {'a', '\r', '\n', kEndOfText};
  std::vector<std::string> texts{""};
  for (std::size_t from = 0; texts.back().size() < 7;) {
    const std::size_t to = texts.size();
    for (std::size_t i = from; i < to; ++i)
      for (char c : kBytes) texts.push_back(texts[i] + c);
    from = to;
  }
  return texts;
}

std::string Shown(std::string_view text) {
  std::string shown;
  for (char c : text) shown += c == '\r' ? "<CR>" : c == '\n' ? "<LF>" : c == kEndOfText ? "<26>" : std::string(1, c);
  return shown;
}

std::string Shown(std::optional<LineEnd> end) {
  if (!end) return "none";
  return *end == LineEnd::CrLf ? "CR LF" : *end == LineEnd::Lf ? "LF" : "CR";
}

std::optional<LineEnd> NewScan(std::string_view text) {
  LineEndScan scan;
  scan.Feed(text);
  return scan.Found();
}

std::optional<LineEnd> InsertionStyle(const InsertionScan& scan) {
  const std::string bytes = scan.InsertedBytes("t");
  const std::string_view end = std::string_view(bytes).substr(bytes.rfind('t') + 1);
  return end == "\r\n" ? LineEnd::CrLf : end == "\n" ? LineEnd::Lf : LineEnd::Cr;
}

}  // namespace

TEST(LineEndDifferential, OldScannersAgainstLineEndScan) {
  const std::vector<std::string> texts = AllTexts();
  ASSERT_EQ(texts.size(), 21'845u);
  ScratchFolder folder;
  // In memory where there is such a folder: the appender syncs each file.
  std::string memory = "/dev/shm/kelmo-line-ends-XXXXXX";
  const bool in_memory = mkdtemp(memory.data()) != nullptr;
  const std::string name = in_memory ? memory + "/text" : "text";
  std::vector<std::string> differences;
  auto differ = [&](const char* who, std::string_view text, std::optional<LineEnd> old_end,
                    std::optional<LineEnd> new_end) {
    if (old_end == new_end) return;
    differences.push_back(std::string(who) + " " + Shown(text) + ": old " + Shown(old_end) + ", new " + Shown(new_end));
  };
  for (const std::string& text : texts) {
    const std::optional<LineEnd> found = NewScan(text);
    for (std::size_t split = 0; split <= text.size(); ++split) {
      LineEndScan scan;
      const std::size_t head = scan.Feed(std::string_view(text).substr(0, split));
      const std::size_t tail = scan.Feed(std::string_view(text).substr(split));
      EXPECT_EQ(scan.Found(), found) << Shown(text) << " split at " << split;
      EXPECT_EQ(head + tail, text.find(kEndOfText) == std::string::npos ? text.size() : text.find(kEndOfText));
    }
    WriteBytes(name, text);
    {
      TextFileReader reader(name, "Test");
      while (!reader.AtEnd()) reader.ReadLine();
      differ("reader", text, reader.FirstLineEnd(), found);
    }
    {
      TextFileAppender appender(name, "Test");
      differ("appender", text, appender.LineEndStyle(), found);
    }
    for (std::size_t split = 0; split <= text.size(); ++split) {
      InsertionScan scan;
      scan.Feed(std::string_view(text).substr(0, split));
      scan.Feed(std::string_view(text).substr(split));
      differ(split == 0 ? "store" : "store (split)", text, InsertionStyle(scan), found.value_or(LineEnd::CrLf));
      if (split == 0) {
        EXPECT_EQ(scan.Offset(), std::min(text.find(kEndOfText), text.size())) << Shown(text);
      }
    }
    for (const bool cut : {false, true}) {
      const std::string_view fed = cut ? std::string_view(text).substr(0, text.find(kEndOfText)) : text;
      for (std::size_t split = 0; split <= fed.size(); ++split) {
        CharsetDetector detector;
        detector.Feed(fed.substr(0, split));
        detector.Feed(fed.substr(split));
        const bool cp437 = detector.Decide({CharsetChoice::Auto, Charset::Utf8}) == Charset::Cp437;
        const bool crlf = found == LineEnd::CrLf;
        if (cp437 != crlf && split == 0)
          differences.push_back(std::string(cut ? "charset (cut at 26)" : "charset (raw)") + " " + Shown(text) +
                                ": old CR LF " + (cp437 ? "yes" : "no") + ", new " + Shown(found));
      }
    }
  }
  if (in_memory) std::filesystem::remove_all(memory);
  // The one difference: the character-set decision, fed bytes past a byte
  // 26, took a CR LF after it for the file's style. Its callers cut the text
  // at the byte 26 first, so no file was decided differently.
  std::size_t charset_raw = 0;
  for (const std::string& d : differences) {
    if (d.starts_with("charset (raw) ")) {
      ++charset_raw;
      continue;
    }
    ADD_FAILURE() << d;
  }
  EXPECT_EQ(charset_raw, 849u);
}

// Beyond the 7 bytes: the appender looked for its style in the whole file up
// to its append point, and a byte 26 more than 128 bytes before the end is
// no append point, so it took a line end after the end of the text.
TEST(LineEndDifferential, TheAppenderReadPastAnEarlyByte26) {
  ScratchFolder folder;
  const std::string text = "a\x1a" + std::string(200, 'b') + "\r\nc";
  WriteBytes("text", text);
  TextFileAppender appender("text", "Test");
  EXPECT_EQ(appender.LineEndStyle(), LineEnd::CrLf);
  EXPECT_EQ(NewScan(text), std::nullopt);
  TextFileReader reader("text", "Test");
  while (!reader.AtEnd()) reader.ReadLine();
  EXPECT_EQ(reader.FirstLineEnd(), std::nullopt);
}
