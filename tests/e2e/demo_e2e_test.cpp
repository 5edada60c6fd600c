// The bundled demo on the real binary: its kelmo.cfg (written with LF line
// ends, as any Linux editor writes it) must take effect setting by setting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pty_session.h"
#include "screen_picture.h"
#include "support/scratch_folder.h"

namespace {

std::string DemoFile(const char* name) {
  std::ifstream in(std::filesystem::path(KELMO_DEMO_DIR) / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(DemoE2eTest, EverySettingOfTheDemoConfigurationTakesEffect) {
  ScratchFolder dir;
  for (const char* name : {"kelmo.cfg", "tagfile.txt", "more.txt", "sig.txt", "MSG.TMP"})
    dir.Write(name, DemoFile(name));
  ASSERT_NE(dir.Read("kelmo.cfg").find("\n"), std::string::npos);
  ASSERT_EQ(dir.Read("kelmo.cfg").find("\r"), std::string::npos) << "the demo's kelmo.cfg has LF line ends";

  PtyOptions options;
  options.Argv = {KelmoBinary(), "MSG.TMP"};
  options.Dir = dir.Path();
  PtySession s(std::move(options));
  ASSERT_TRUE(s.WaitUntil([&] { return RowPicture(s, 24, 1, 80).find(" tagfile.txt ") != std::string::npos; }))
      << s.ScreenText();
  ASSERT_TRUE(s.WaitStill());
  // ColorFrame = 49: the frame is blue on cyan.
  EXPECT_EQ(s.Cell(5, 10).Glyph, "║");
  EXPECT_EQ(s.Cell(5, 10).Fg, 1);
  EXPECT_EQ(s.Cell(5, 10).Bg, 3);
  EXPECT_EQ(RowPicture(s, 3, 6, 50), "A clean desk is a sign of a cluttered drawer.");
  s.SendKey("Enter");
  EXPECT_TRUE(s.WaitExit().ExitedWith(0));

  // Signature = sig.txt and MarkSign = +; the signature's LF lines take the
  // message's CR LF.
  EXPECT_EQ(dir.Read("MSG.TMP"), DemoFile("MSG.TMP") +
                                     "-- \r\n"
                                     "Pat, who picks taglines\r\n"
                                     "... +A clean desk is a sign of a cluttered drawer.+");
}

}  // namespace
