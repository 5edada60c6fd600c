#include "tagging/tagged_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace {

struct CheckCase {
  const char* Name;
  std::string Before;
  bool Tagged;
  std::string After;
};

TEST(TaggedCheck, MessagesBeforeAndAfter) {
  const std::string tagline = "... *Never trust a smiling cat*";
  const std::string x400(400, 'x');
  const CheckCase cases[] = {
      {"unterminated tagline line", "Hi\r\n\r\n" + tagline, true, "Hi\r\n\r\n" + tagline},
      {"tagline line and CR LF", "Hi\r\n" + tagline + "\r\n", true, "Hi\r\n" + tagline},
      {"three CR LF: only the last goes", "Hi\r\n" + tagline + "\r\n\r\n\r\n", true, "Hi\r\n" + tagline + "\r\n\r\n"},
      {"ellipsis running into a word", "Hi\r\n...and so on\r\n", false, "Hi\r\n...and so on\r\n"},
      {"two full stops", "Hi\r\n.. tag\r\n", false, "Hi\r\n.. tag\r\n"},
      {"user's own line", "Hi\r\n... and then I left.\r\n", true, "Hi\r\n... and then I left."},
      {"exactly the four characters", "... ", true, "... "},
      {"three characters", "...", false, "..."},
      {"empty file", "", false, ""},
      {"one byte", "\r", false, "\r"},
      {"only a line end", "\r\n", false, "\r\n"},
      {"blank line is not empty", tagline + "\r\n   \r\n", false, tagline + "\r\n   \r\n"},
      {"tagline behind a byte 26", "Hi\r\n\x1a" + tagline, false, "Hi\r\n\x1a" + tagline},
      {"tagline then byte 26", tagline + "\r\n\x1a", true, tagline + "\r\n\x1a"},
      {"tagline then lone LF", tagline + "\n", true, tagline + "\n"},
      {"LF CR is no line end to cut", tagline + "\n\r", true, tagline + "\n\r"},
      {"lone LFs make one line", "... a\nsecond\nthird\r\n", true, "... a\nsecond\nthird"},
      {"line before lone LF ends", "Hi\r\n\n... tag", false, "Hi\r\n\n... tag"},
      {"long tagline line", "Hi\r\n... " + x400 + "\r\n", true, "Hi\r\n... " + x400},
      {"tagline then a long line", "... tag\r\n" + x400, false, "... tag\r\n" + x400},
      {"NUL bytes", std::string("... a\0b\r\n", 9), true, std::string("... a\0b", 7)},
  };
  ScratchFolder folder;
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes("MSG.TMP", c.Before);
    EXPECT_EQ(IsMessageTagged("MSG.TMP"), c.Tagged);
    EXPECT_EQ(ReadBytes("MSG.TMP"), c.After);
  }
}

TEST(TaggedCheck, StripFinalLineEndCutsOnlyAFinalCrLf) {
  const std::pair<std::string, std::string> cases[] = {
      {"x\r\n", "x"}, {"\r\n", ""}, {"\r\n\r\n", "\r\n"}, {"x\n\r", "x\n\r"}, {"x\r", "x\r"},
      {"\n", "\n"},   {"", ""},     {"x\r\nx", "x\r\nx"},
  };
  ScratchFolder folder;
  for (const auto& [before, after] : cases) {
    WriteBytes("MSG.TMP", before);
    StripFinalLineEnd("MSG.TMP");
    EXPECT_EQ(ReadBytes("MSG.TMP"), after) << testing::PrintToString(before);
  }
}

TEST(TaggedCheck, MissingMessageIsError2AndADirectoryError5) {
  ScratchFolder folder;
  std::string location;
  EXPECT_EQ(ErrorCodeOf([] { IsMessageTagged("MSG.TMP"); }, &location), 2);
  EXPECT_EQ(location, "IsMessageTagged (MSG.TMP)");
  std::filesystem::create_directory("DIR.TMP");
  EXPECT_EQ(ErrorCodeOf([] { IsMessageTagged("DIR.TMP"); }), 5);
  EXPECT_EQ(ErrorCodeOf([] { StripFinalLineEnd("DIR.TMP"); }), 5);
  EXPECT_EQ(ErrorCodeOf([] { StripFinalLineEnd("MSG.TMP"); }), 2);
}

TEST(TaggedCheck, ReadOnlyTaggedMessageIsError5EvenWithNothingToCut) {
  ScratchFolder folder;
  for (std::string content : {"Hi\r\n... *tag*\r\n", "Hi\r\n... *tag*"}) {
    SCOPED_TRACE(testing::PrintToString(content));
    WriteBytes("MSG.TMP", content);
    chmod("MSG.TMP", 0444);
    int status = RunUnprivileged([] { return ErrorCodeOf([] { IsMessageTagged("MSG.TMP"); }); });
    SKIP_WHEN_RESTRICTED(status);
    EXPECT_EQ(status, 5);
    EXPECT_EQ(ReadBytes("MSG.TMP"), content);
    chmod("MSG.TMP", 0644);
  }
  // Read-only and untagged: only read, so no error.
  WriteBytes("MSG.TMP", "Hi\r\n");
  chmod("MSG.TMP", 0444);
  int status = RunUnprivileged([] { return IsMessageTagged("MSG.TMP") ? 1 : 0; });
  EXPECT_EQ(status, 0);
}

}  // namespace
