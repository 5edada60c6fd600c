// The text reader (line by line, then the rest at once for the last
// non-empty line) and the tagfile load, against the text rules written out
// plainly, on files that cross the read block and the 920-line limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "browser/browser_state.h"
#include "browser/tagline_list.h"
#include "fuzz_support.h"
#include "text/charset_detection.h"
#include "text/charset_text.h"
#include "files/files.h"
#include "text_model.h"

namespace {

void CheckReader(const std::vector<std::string>& lines, std::size_t read_singly) {
  TextFileReader reader("text.txt", "Fuzz");
  std::size_t i = 0;
  for (; i < read_singly && i < lines.size(); ++i) {
    FUZZ_CHECK(!reader.AtEnd(), "at the end after %zu of %zu lines", i, lines.size());
    const TextLine line = reader.ReadLine();
    FUZZ_CHECK(line == lines[i], "line %zu is [%s], expected [%s]", i + 1, line.Str().c_str(), lines[i].c_str());
  }
  if (i == lines.size()) {
    FUZZ_CHECK(reader.AtEnd(), "not at the end after all %zu lines", lines.size());
    FUZZ_CHECK(reader.ReadLastNonEmptyLine().empty(), "a last line after the end");
    return;
  }
  std::string last;
  for (std::size_t j = i; j < lines.size(); ++j)
    if (!lines[j].empty()) last = lines[j];
  // The last line is only ever tested for its start: it keeps 255 bytes.
  last.resize(std::min<std::size_t>(last.size(), 255));
  const ShortString<255> got = reader.ReadLastNonEmptyLine();
  FUZZ_CHECK(got == last, "the last non-empty line from line %zu is [%s], expected [%s]", i + 1, got.Str().c_str(),
             last.c_str());
  FUZZ_CHECK(reader.AtEnd(), "not at the end after the last non-empty line");
}

// The bytes the load reads, and so decides the file's set on: all of them,
// or, when it stops at the 920th tagline, the blocks read up to the one that
// holds that tagline's line end (and the next, for the LF of a CR that ends a
// block). What the list never reaches has no say in how it is shown.
FUZZ_MODEL_CODE std::string_view ReadForTheList(std::string_view file) {
  std::size_t taglines = 0;
  bool in_line = false;
  for (std::size_t i = file.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0; i < file.size(); ++i) {
    const char c = file[i];
    if (c == 26) break;
    if (c != '\r' && c != '\n') {
      in_line = true;
      continue;
    }
    if (in_line && ++taglines == static_cast<std::size_t>(kMaxTaglines)) {
      std::size_t blocks = i / kTextBlockSize + 1;
      if (c == '\r' && (i + 1) % kTextBlockSize == 0) ++blocks;
      return file.substr(0, std::min(file.size(), blocks * kTextBlockSize));
    }
    in_line = false;
  }
  return file;
}

// Empty lines are skipped, a line keeps its first 70 characters of the
// file's set, and at most 920 taglines are read.
void CheckLoad(const std::vector<std::string>& lines, Charset set) {
  std::vector<std::string> expected;
  for (const std::string& line : lines) {
    if (expected.size() == kMaxTaglines) break;
    if (!line.empty()) expected.push_back(line.substr(0, CharactersPrefix(line, 70, set)));
  }
  BrowserState state;
  FUZZ_CHECK(OpenTagfile(state, "text.txt"), "no block for the list");
  FUZZ_CHECK(state.ListCharset == set, "the list is in set %d, expected %d", static_cast<int>(state.ListCharset),
             static_cast<int>(set));
  FUZZ_CHECK(state.Count == static_cast<int>(expected.size()), "%d taglines, expected %zu", state.Count,
             expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    FUZZ_CHECK((*state.List)[i] == expected[i], "tagline %zu is [%s], expected [%s]", i + 1,
               (*state.List)[i].Str().c_str(), expected[i].c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzBytes in(data, size);
  const std::size_t read_singly = in.Byte() == 255 ? SIZE_MAX : in.Number(2000);
  const std::string file = GrowText(in);
  FuzzFolder::Enter();
  WriteFileBytes("text.txt", file);
  const std::vector<std::string> lines = ModelLines(file, TextLine::Capacity());
  CheckReader(lines, read_singly);
  const std::string_view read = ReadForTheList(file);
  CheckLoad(lines, DecideTextCharset(read.substr(0, read.find('\x1A')), CharsetRule{}));
  return 0;
}
