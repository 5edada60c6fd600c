// kelmo under a memory limit (ulimit -v): memory that runs out where the list
// has no message of its own for it is runtime error 203, with the terminal
// given back and the message as it was. Not under the sanitizers, whose
// shadow memory alone is far beyond the limit.
#include <gtest/gtest.h>
#include <termios.h>

#include <cstring>
#include <string>

#include "pty_session.h"
#include "support/scratch_folder.h"

namespace {

constexpr std::string_view kMessage = "Hello all,\r\n\r\nsee you on Thursday.\r\n";
// 64 MiB of address space: kelmo starts and shows its list in it, but
// cannot hold a signature of 1.7 million lines.
constexpr int kAddressSpaceKiB = 64 * 1024;

TEST(MemoryE2eTest, MemoryRunningOutIsError203WithTheTerminalGivenBack) {
  ScratchFolder dir;
  dir.Write("kelmo.cfg", "Signature = sig.txt\r\n");
  dir.Write("tagfile.txt", "first\r\nsecond\r\n");
  dir.Write("MSG.TMP", kMessage);
  std::string signature;
  for (int i = 0; i < 1'700'000; ++i) signature += "x\r\n";
  dir.Write("sig.txt", signature);

  PtyOptions options;
  options.Argv = {"/bin/sh", "-c", "ulimit -v " + std::to_string(kAddressSpaceKiB) + " && exec \"$0\" MSG.TMP",
                  KelmoBinary()};
  options.Dir = dir.Path();
  PtySession s(std::move(options));
  ASSERT_TRUE(s.WaitForText("s-search")) << s.ScreenText();
  s.SendKey("Enter");
  const ExitStatus status = s.WaitExit();
  EXPECT_TRUE(status.ExitedWith(203)) << status.Code << " " << status.Signal;
  EXPECT_NE(s.ScreenText().find("Runtime error 203 at kelmo (not enough memory)"), std::string::npos) << s.ScreenText();
  const std::optional<termios> now = s.TtyModes();
  ASSERT_TRUE(now.has_value());
  EXPECT_EQ(now->c_lflag, s.ModesAtStart().c_lflag);
  EXPECT_EQ(now->c_iflag, s.ModesAtStart().c_iflag);
  EXPECT_EQ(std::memcmp(now->c_cc, s.ModesAtStart().c_cc, sizeof now->c_cc), 0);
  EXPECT_FALSE(s.AltScreen());
  EXPECT_TRUE(s.Cursor().Visible);
  EXPECT_EQ(dir.Read("MSG.TMP"), kMessage);
}

}  // namespace
