/*
 * Folds a whole list once into one buffer with a table of offsets, then narrows a vector of
 * 1-based tagline numbers by plain substring search. List and typed words both pass through case
 * folding, each from its own set, so a word typed in UTF-8 can find a CP437 tagline.
 */
#include "browser/tagline_filter.h"

#include <algorithm>
#include <numeric>

#include "text/strings.h"

FoldedTaglines FoldTaglines(const TaglineList& taglines, Charset set) {
  FoldedTaglines folded;
  std::size_t bytes = 0;
  for (int i = 0; i < taglines.size(); ++i) bytes += taglines[i].size();
  // Folding may make a character longer (a CP437 letter is two UTF-8 bytes):
  // room for a few of them without growing.
  folded.Text.reserve(bytes + bytes / 8);
  folded.Ends.reserve(static_cast<std::size_t>(taglines.size()) + 1);
  // The leading 0 gives tagline 1 a start like the others: the folded texts "ab" and "c" make Ends
  // {0, 2, 3}.
  folded.Ends.push_back(0);
  for (int i = 0; i < taglines.size(); ++i) {
    AppendFoldedCase(folded.Text, taglines[i], set);
    folded.Ends.push_back(static_cast<std::uint32_t>(folded.Text.size()));
  }
  return folded;
}

std::string_view FoldedTagline(const FoldedTaglines& folded, int number) {
  const std::uint32_t begin = folded.Ends[static_cast<std::size_t>(number - 1)];
  const std::uint32_t end = folded.Ends[static_cast<std::size_t>(number)];
  return std::string_view(folded.Text).substr(begin, end - begin);
}

std::vector<std::string> FilterWords(std::string_view text, Charset set) {
  std::vector<std::string> words;
  for (std::size_t pos = 0; pos < text.size();) {
    // Without a further blank find gives npos, which min turns into the text's end; pos then
    // passes the end and the loop stops. Two blanks in a row give end == pos, and no word.
    const std::size_t end = std::min(text.find(' ', pos), text.size());
    if (end > pos) words.push_back(FoldCase(text.substr(pos, end - pos), set));
    pos = end + 1;
  }
  return words;
}

std::vector<int> AllTaglines(int count) {
  std::vector<int> numbers(static_cast<std::size_t>(std::max(count, 0)));
  std::iota(numbers.begin(), numbers.end(), 1);
  return numbers;
}

void KeepMatching(std::vector<int>& shown, const FoldedTaglines& folded, const std::vector<std::string>& words) {
  if (words.empty()) return;
  std::erase_if(shown, [&](int number) {
    const std::string_view tagline = FoldedTagline(folded, number);
    return !std::all_of(words.begin(), words.end(),
                        [&](const std::string& word) { return tagline.find(word) != std::string_view::npos; });
  });
}
