// The text reader (line by line, then the rest at once for the last
// non-empty line) and the tagfile load, against the text rules written out
// plainly, on files that cross the read block and the 920-line limit, plain
// files and fortune files alike.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browser_state.h"
#include "browser/tagline_list.h"
#include "files/files.h"
#include "fuzz_support.h"
#include "text/blank_lines.h"
#include "text/charset_detection.h"
#include "text/charset_text.h"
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

// The taglines of a file by the rules written out plainly: none in a file
// with a NUL among its first 8,192 bytes; else, in a file whose lines that
// are exactly "%" or "%%" number three or more and at least a tenth of its
// non-blank lines, the entries between them that hold one non-blank line;
// in any other file every line that says something; at most 920 of them,
// each its first 70 characters of the file's set. Which lines say nothing
// (white space, rulers) has its own tests; here it is taken as it is.
void CheckLoad(std::string_view file, const std::vector<std::string>& lines, Charset set) {
  std::vector<std::string> plain, entries;
  std::size_t separators = 0, non_blank = 0;
  std::vector<std::string> entry;
  const auto close_entry = [&] {
    if (entry.size() == 1 && !IsRuler(entry[0])) entries.push_back(entry[0]);
    entry.clear();
  };
  for (const std::string& line : lines) {
    if (!SaysNothing(line)) plain.push_back(line);
    if (IsWhiteSpaceLine(line)) continue;
    ++non_blank;
    if (line == "%" || line == "%%") {
      ++separators;
      close_entry();
    } else {
      entry.push_back(line);
    }
  }
  close_entry();
  std::vector<std::string> expected = separators >= 3 && separators * 10 >= non_blank ? entries : plain;
  if (file.substr(0, 8192).find('\0') != std::string_view::npos) expected.clear();
  if (expected.size() > 920) expected.resize(920);
  for (std::string& tagline : expected) tagline.resize(CharactersPrefix(tagline, 70, set));
  BrowserState state;
  FUZZ_CHECK(OpenTagfile(state, "text.txt"), "no memory for the list");
  FUZZ_CHECK(expected.empty() || state.ListCharset == set, "the list is in set %d, expected %d",
             static_cast<int>(state.ListCharset), static_cast<int>(set));
  FUZZ_CHECK(state.Count == static_cast<int>(expected.size()), "%d taglines, expected %zu", state.Count,
             expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string got((*state.List)[static_cast<int>(i)]);
    FUZZ_CHECK(got == expected[i], "tagline %zu is [%s], expected [%s]", i + 1, got.c_str(), expected[i].c_str());
  }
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
  CheckLoad(file, lines, DecideTextCharset(std::string_view(file).substr(0, file.find('\x1A')), CharsetRule{}));
  return 0;
}
