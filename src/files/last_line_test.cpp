#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>

#include "files/files.h"
#include "support/scratch_folder.h"

namespace {

constexpr std::size_t kBlock = kTextBlockSize;

// What a line-by-line reader keeps as the last non-empty line, after reading
// `skipped` lines first; the answer ReadLastNonEmptyLine must match.
std::string LastLineByReadLine(const char* name, int skipped = 0) {
  TextFileReader file(name, "Test");
  for (int i = 0; i < skipped && !file.AtEnd(); ++i) file.ReadLine();
  std::string last;
  while (!file.AtEnd()) {
    ShortString<255> line = file.ReadLine();
    if (!line.empty()) last = line.Str();
  }
  return last;
}

std::string LastLineByBlocks(const char* name, int skipped = 0) {
  TextFileReader file(name, "Test");
  for (int i = 0; i < skipped && !file.AtEnd(); ++i) file.ReadLine();
  std::string last = file.ReadLastNonEmptyLine().Str();
  // The whole text is consumed: nothing is left for a line reader either.
  EXPECT_TRUE(file.AtEnd());
  EXPECT_TRUE(file.ReadLine().empty());
  return last;
}

// Bytes 'a' to 'z' over and over, so a cut line shows which bytes it kept.
std::string Alphabet(std::size_t size) {
  std::string text(size, ' ');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

std::string Padding(std::size_t size, char c = 'p') { return std::string(size, c); }

std::string Repeated(std::string_view text, std::size_t times) {
  std::string result;
  for (std::size_t i = 0; i < times; ++i) result += text;
  return result;
}

}  // namespace

TEST(ReadLastNonEmptyLine, TrickyInputs) {
  ScratchFolder folder;
  struct Case {
    const char* What;
    std::string Bytes;
    std::string Last;
  };
  const std::string long_line = Alphabet(3 * kBlock + 100);
  const Case cases[] = {
      {"empty file", "", ""},
      {"CR LF endings", "a\r\nb\r\n", "b"},
      {"unended last line", "a\r\nb", "b"},
      {"lone CRs", "a\rb\r", "b"},
      {"LF endings", "a\nb\n", "b"},
      {"mixed endings", "x\r\na\nb\rc\r\n\n\r", "c"},
      {"LF CR is two line ends", "a\n\r", "a"},
      {"empty LF lines after CR LF", "a\r\n\n\r\n", "a"},
      {"only LFs", "\n\n", ""},
      {"trailing empty lines", "x\r\n... tag\r\n\r\n\r\n", "... tag"},
      {"trailing lone CRs", "x\r\n\r\r\r\n", "x"},
      {"a line of spaces counts", "x\r\n \r\n\r\n", " "},
      {"only empty lines", "\r\n\r\n\r", ""},
      {"only lone CRs", "\r\r\r", ""},
      {"byte 26 mid-line", "a\r\nbc\032de\r\n", "bc"},
      {"byte 26 at a line start", "a\r\n\032b", "a"},
      {"byte 26 right after a CR", "a\r\032\nb", "a"},
      {"byte 26 first", "\032... tag", ""},
      {"long last line cut", "a\r\n" + long_line + "\r\n", long_line.substr(0, 255)},
      // Within one block the scan goes back over many empty lines.
      {"many empty lines in one block", "last\r\n" + std::string(30000, '\r') + "\n\r\n", "last"},
      {"CR at a block end, LF in the next", Padding(kBlock - 1) + "\r\n\n\r\n", Padding(255)},
      {"CR at a block end, LF in the next, then empty lines", Padding(kBlock - 1) + "\r\n\r\n\r", Padding(255)},
      {"LF opening a block", Padding(kBlock - 3) + "\r\nq\nz\r\n", "z"},
      {"LF lines over blocks, then empty ones", Repeated("line\n", kBlock / 2) + "last\n" + std::string(kBlock, '\n'),
       "last"},
      {"LF line spanning blocks", Padding(kBlock - 10) + "\n" + long_line + "\n\n", long_line.substr(0, 255)},
      {"CR ending block 1, CR opening block 2", "x\r\n" + Padding(kBlock - 4) + "\r\r\n", Padding(255)},
      // The last non-empty line starts near the end of block 1 and ends in
      // block 2, whose other lines are all empty.
      {"line started in an earlier block", Padding(kBlock - 4) + "\r\nyz\r\r\r\n\r\n", "yz"},
      {"first 255 bytes of a line spanning blocks",
       Padding(kBlock - 10) + "\r\n" + long_line + "\r\n" + std::string(kBlock, '\r'), long_line.substr(0, 255)},
      {"spanning line unended", Padding(kBlock - 10) + "\r\n" + long_line, long_line.substr(0, 255)},
      {"empty lines filling whole blocks", "last\r\n" + std::string(3 * kBlock, '\r'), "last"},
      {"CR LF pairs filling whole blocks", "last\r\n" + Repeated("\r\n", 3 * kBlock / 2), "last"},
      {"byte 26 mid-block", Padding(kBlock) + "\r\nkept\r\n\032... tag\r\n", "kept"},
      {"byte 26 at a block start", Padding(kBlock - 7) + "\r\nkept\032... tag", "kept"},
      {"byte 26 at a block start after a CR", Padding(kBlock - 1) + "\r\032... tag", Padding(255)},
      {"byte 26 in the dropped rest of a long line", "x\r\n" + long_line + "\032\r\n... tag", long_line.substr(0, 255)},
  };
  for (const Case& c : cases) {
    WriteBytes("text", c.Bytes);
    // Both readers agree, and both give the expected line.
    EXPECT_EQ(LastLineByBlocks("text"), c.Last) << c.What;
    EXPECT_EQ(LastLineByReadLine("text"), c.Last) << c.What;
  }
}

TEST(ReadLastNonEmptyLine, StartsWhereLineReadingLeftOff) {
  ScratchFolder folder;
  WriteBytes("text", "first\r\nsecond\r\n\r\nthird\r\n\r\n");
  EXPECT_EQ(LastLineByBlocks("text", 1), "third");
  EXPECT_EQ(LastLineByBlocks("text", 3), "third");
  EXPECT_EQ(LastLineByBlocks("text", 4), "");
  WriteBytes("text", "first\nsecond\n\n");
  EXPECT_EQ(LastLineByBlocks("text", 1), "second");
  EXPECT_EQ(LastLineByBlocks("text", 2), "");
  WriteBytes("text", "first\r\n");
  EXPECT_EQ(LastLineByBlocks("text", 1), "");
  // Stopped at a byte 26 by ReadLine: nothing follows.
  WriteBytes("text", "fi\032rst\r\nsecond");
  EXPECT_EQ(LastLineByBlocks("text", 1), "");
}

TEST(ReadLastNonEmptyLine, AgreesWithLineByLineReadingOnGeneratedTexts) {
  ScratchFolder folder;
  std::mt19937 random(20261222);
  auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  // Slices of two pools of random bytes make the texts: ordinary characters
  // for the lines, and all of 'a', ' ', '.', CR and LF for texts of any shape.
  auto pool_of = [&](std::string_view alphabet) {
    std::string pool(4 * kBlock, ' ');
    for (char& c : pool) c = alphabet[below(alphabet.size())];
    return pool;
  };
  const std::string characters = pool_of("a .");
  const std::string any_bytes = pool_of("a .\r\n");
  auto slice = [&](const std::string& pool, std::size_t size) {
    return std::string_view(pool).substr(below(pool.size() - size + 1), size);
  };
  const char* const line_ends[] = {"\r", "\r\n", "\n", "\r\n\r\n", "\r\r", "\n\n", "\n\r"};
  const std::size_t scales[] = {1, 4, 70, 300, kBlock + 500};
  for (int round = 0; round < 400; ++round) {
    // Lengths about zero, one or two blocks, give or take a few hundred bytes.
    const std::size_t base = below(3) * kBlock;
    const std::size_t size = base < 600 ? below(1200) : base - 600 + below(1200);
    std::string text;
    if (round % 3 == 0) {
      text = slice(any_bytes, size);
    } else {
      // Lines of a length around a scale from tiny to longer than a block.
      const std::size_t scale = scales[below(5)];
      while (text.size() < size) {
        text += slice(characters, below(2 * scale + 1));
        text += line_ends[below(7)];
      }
      text.resize(size);
    }
    // Empty lines at the end make the scan go back, at times over whole blocks.
    if (round % 2 == 0) {
      for (std::size_t n = below(4) == 0 ? below(kBlock) : below(4); n > 0; --n) text += line_ends[below(3)];
    }
    // In a third of the texts a byte 26 ends the text early, often near a block boundary.
    if (!text.empty() && round % 3 == 1) {
      const std::size_t boundary = text.size() / kBlock * kBlock;
      const std::size_t near_boundary =
          std::min(text.size() - 1, boundary - std::min<std::size_t>(boundary, 2) + below(5));
      text[below(2) == 0 ? below(text.size()) : near_boundary] = '\032';
    }
    WriteBytes("text", text);
    const int skipped = static_cast<int>(below(3));
    ASSERT_EQ(LastLineByBlocks("text", skipped), LastLineByReadLine("text", skipped))
        << "round " << round << ", " << text.size() << " bytes, " << skipped << " lines read first";
  }
}
