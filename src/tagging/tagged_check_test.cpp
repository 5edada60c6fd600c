/*
 * Runs IsMessageTagged and StripFinalLineEnd on small files in a ScratchFolder, which each test
 * creates before it touches a relative file name. Two table-driven tests write the bytes, make the
 * call and read the file back, so both the answer and the cut are checked. The other two look at
 * error codes: a missing file, a directory, and a read-only message.
 */
#include "tagging/tagged_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace {

// After is compared even when Tagged is false: an untagged message must keep its final line end.
// The std::string fields can also hold NUL bytes.
struct CheckCase {
  const char* Name;
  std::string Before;
  bool Tagged;
  std::string After;
};

TEST(TaggedCheck, MessagesBeforeAndAfter) {
  const std::string tagline = "... *Never trust a smiling cat*";
  const std::string x400(400, 'x');
  // The cut looks at the last two bytes only. A tagline followed by LF CR ends in CR, so one byte
  // goes and the LF stays; after CR CR LF the last two go and one CR stays. A line of three blanks
  // counts as non-empty, so it hides the tagline above it.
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
      {"only LFs", "\n\n", false, "\n\n"},
      {"blank line is not empty", tagline + "\r\n   \r\n", false, tagline + "\r\n   \r\n"},
      {"tagline behind a byte 26", "Hi\r\n\x1a" + tagline, false, "Hi\r\n\x1a" + tagline},
      {"tagline then byte 26", tagline + "\r\n\x1a", true, tagline + "\r\n\x1a"},
      {"LF message, tagline and LF", "Hi\n\n" + tagline + "\n", true, "Hi\n\n" + tagline},
      {"LF message, three LF: only the last goes", "Hi\n" + tagline + "\n\n\n", true, "Hi\n" + tagline + "\n\n"},
      {"LF message, unterminated tagline line", "Hi\n" + tagline, true, "Hi\n" + tagline},
      {"CR message, tagline and CR", "Hi\r" + tagline + "\r", true, "Hi\r" + tagline},
      {"LF CR: the CR goes", tagline + "\n\r", true, tagline + "\n"},
      {"CR CR LF: the CR LF goes", tagline + "\r\r\n", true, tagline + "\r"},
      {"LF message, not Tagged", "... a\nsecond\nthird\n", false, "... a\nsecond\nthird\n"},
      {"tagline after an LF line", "Hi\r\n\n... tag", true, "Hi\r\n\n... tag"},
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

TEST(TaggedCheck, StripFinalLineEndCutsOneFinalLineEnd) {
  // Called directly, the strip does not ask for a tagline: "x\r\n" becomes "x".
  const std::pair<std::string, std::string> cases[] = {
      {"x\r\n", "x"},   {"\r\n", ""}, {"\r\n\r\n", "\r\n"}, {"x\n\r", "x\n"},   {"x\r", "x"}, {"\n", ""},
      {"x\n\n", "x\n"}, {"", ""},     {"x\r\nx", "x\r\nx"}, {"x\032", "x\032"},
  };
  ScratchFolder folder;
  for (const auto& [before, after] : cases) {
    WriteBytes("MSG.TMP", before);
    StripFinalLineEnd("MSG.TMP");
    // PrintToString escapes the control bytes, so a failing case can be told from the others.
    EXPECT_EQ(ReadBytes("MSG.TMP"), after) << testing::PrintToString(before);
  }
}

TEST(TaggedCheck, MissingMessageIsError2AndADirectoryError5) {
  ScratchFolder folder;
  std::string location;
  EXPECT_EQ(ErrorCodeOf([] { IsMessageTagged("MSG.TMP"); }, &location), 2);
  // The location carries the name IsMessageTagged hands to its reader, so the failure comes from
  // the read and not from the strip.
  EXPECT_EQ(location, "IsMessageTagged (MSG.TMP)");
  std::filesystem::create_directory("DIR.TMP");
  EXPECT_EQ(ErrorCodeOf([] { IsMessageTagged("DIR.TMP"); }), 5);
  EXPECT_EQ(ErrorCodeOf([] { StripFinalLineEnd("DIR.TMP"); }), 5);
  // Still error 2: the failed IsMessageTagged call above did not create the file.
  EXPECT_EQ(ErrorCodeOf([] { StripFinalLineEnd("MSG.TMP"); }), 2);
}

TEST(TaggedCheck, ReadOnlyTaggedMessageIsError5OnlyWithALineEndToCut) {
  ScratchFolder folder;
  // Error 5 comes from the strip's second open, for reading and writing. Without a final line end
  // the strip returns before it, and an untagged message never reaches the strip.
  const std::pair<std::string, int> cases[] = {
      {"Hi\r\n... *tag*\r\n", 5},
      {"Hi\n... *tag*\n", 5},
      {"Hi\r\n... *tag*", 0},  // nothing to cut: left alone
      {"Hi\r\n", 0},           // untagged: only read
  };
  for (const auto& [content, code] : cases) {
    SCOPED_TRACE(testing::PrintToString(content));
    WriteBytes("MSG.TMP", content);
    chmod("MSG.TMP", 0444);
    // Root may write to a file of mode 0444, so the call has to run without privileges for the
    // open to be refused.
    int status = RunUnprivileged([] { return ErrorCodeOf([] { IsMessageTagged("MSG.TMP"); }); });
    SKIP_WHEN_RESTRICTED(status);
    EXPECT_EQ(status, code);
    EXPECT_EQ(ReadBytes("MSG.TMP"), content);
    // Makes the file writable again, as the next case writes to the same name.
    chmod("MSG.TMP", 0644);
  }
}

}  // namespace
