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
#include "platform/charset_text.h"
#include "platform/files.h"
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
  CheckLoad(lines, DecideTextCharset(std::string_view(file).substr(0, file.find('\x1A')), CharsetRule{}));
  return 0;
}
