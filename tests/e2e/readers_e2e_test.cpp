// kelmo as the editor of real mail and news readers from Debian's packages,
// each in a pseudo-terminal of its own with a private HOME: the reader runs
// "kelmo --edit", kelmo runs a scripted editor that stands for typing, the
// user picks a tagline in kelmo's list, and a sendmail or inews stand-in keeps
// what the reader would have sent. Nothing leaves the machine.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pty_session.h"
#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace {

using namespace std::chrono_literals;

// The program's path on PATH, empty when it is not installed.
std::string Installed(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

#define REQUIRE_READER(path, package) \
  if ((path).empty()) GTEST_SKIP() << package " is not installed (scripts/setup installs it)"

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// What comes after the first empty line: the body of a mail or an article.
std::string Body(const std::string& message) {
  const std::size_t blank = message.find("\n\n");
  return blank == std::string::npos ? std::string() : message.substr(blank + 2);
}

class ReadersE2eTest : public ::testing::Test {
 protected:
  ReadersE2eTest() {
    std::filesystem::create_directories(Path("bin"));
    std::filesystem::create_directories(Path(".config/kelmo"));
    // Stands for typing: the first edit writes the text, a later one changes
    // a word above the tagline, as a user who reads the mail over again does.
    Script("bin/typing",
           "for file; do :; done\n"
           "echo \"$*\" >>\"$HOME/typing.log\"\n"
           "if grep -q 'Hello from the test' \"$file\"; then\n"
           "  sed -i 's/Hello from the test/Hello again from the test/' \"$file\"\n"
           "else\n"
           "  printf 'Hello from the test.\\n' >>\"$file\"\n"
           "fi\n"
           "echo done >>\"$HOME/edited.log\"\n");
    Script("bin/sendmail", "cat >\"$HOME/sent\"\n");
    Script("bin/inews", "cat >\"$HOME/posted\"\n");
    // The user's own: the config names its files from its folder.
    home_.Write(".config/kelmo/tags.txt", "First tagline\r\nSecond tagline\r\n");
    home_.Write(".config/kelmo/sig.txt", "-- \r\nMe\r\n");
    home_.Write(".config/kelmo/kelmo.cfg", "Taglines = tags.txt\r\nSignature = sig.txt\r\n");
    // The readers run their editor through a shell command line, which a
    // space in the build folder's path would split: kelmo is run through a
    // link in the private HOME.
    std::filesystem::create_symlink(KelmoBinary(), Path("bin/kelmo"));
  }

  std::string Path(const std::string& name) const { return (home_.Path() / name).string(); }

  void Script(const std::string& name, const std::string& body) const {
    home_.Write(name, "#!/bin/sh\n" + body);
    chmod(Path(name).c_str(), 0755);
  }

  PtyOptions Options(std::vector<std::string> argv) const {
    PtyOptions options;
    options.Argv = std::move(argv);
    options.Dir = home_.Path();
    options.Env = {{"HOME", home_.Path().string()},
                   {"XDG_CONFIG_HOME", Path(".config")},
                   {"EDITOR", Path("bin/typing")},
                   {"LC_ALL", "C.UTF-8"}};
    options.UnsetEnv = {"VISUAL", "KELMO_EDITING", "MAIL", "NNTPSERVER", "MAILCHECK", "TINRC"};
    return options;
  }

  // neomutt offline: no mail folder to check, nothing kept, a stand-in for
  // sendmail; `signature` says which signature neomutt adds of its own.
  void WriteNeomuttrc(const std::string& signature) const {
    std::filesystem::create_directories(Path("Mail"));
    home_.Write("Mail/inbox", "");
    home_.Write(".neomuttrc", std::string("set editor=\"") + Path("bin/kelmo") + " --edit\"\n" +  //
                                  "set sendmail=\"" + Path("bin/sendmail") + "\"\n" +
                                  "set from=\"me@example.org\" use_from=yes hostname=\"example.org\"\n"
                                  "set folder=\"~/Mail\" spoolfile=\"~/Mail/inbox\" mbox_type=mbox\n"
                                  "set record=\"\" copy=no postpone=no header_cache=\"\" message_cachedir=\"\"\n"
                                  "set edit_headers=no askcc=no askbcc=no abort_noattach=no crypt_autosign=no\n" +
                                  signature + "set charset=\"utf-8\" send_charset=\"us-ascii:utf-8\"\n");
  }

  // A local news spool of one group, and tin posting to it through the
  // inews stand-in.
  void WriteNewsSpool() const {
    std::filesystem::create_directories(Path("news/spool/local/test"));
    home_.Write("news/active", "local.test 0000000000 0000000001 y\n");
    home_.Write("news/newsgroups", "local.test\tA group of the test\n");
    std::filesystem::create_directories(Path(".tin"));
    home_.Write(".tin/tinrc", std::string("editor_format=") + Path("bin/kelmo") + " --edit +%N %F\n" +
                                  "inews_prog=" + Path("bin/inews") + "\n" + "mail_address=me@example.org\n");
    home_.Write(".tin/active.mail", "");  // none: tin would say so and wait
  }

  // tin on the group of WriteNewsSpool.
  PtyOptions TinOptions(const std::string& tin) const {
    PtyOptions options = Options({tin, "-w", "local.test"});
    options.Env.push_back({"TIN_LIBDIR", Path("news")});
    options.Env.push_back({"TIN_SPOOLDIR", Path("news/spool")});
    return options;
  }

  // Waits for kelmo's list in the reader's terminal and takes its second tagline.
  static void PickSecondTagline(PtySession& s) {
    ASSERT_TRUE(s.WaitForText("Second tagline")) << s.ScreenText();
    ASSERT_TRUE(s.WaitStill());
    s.SendKey("Down");
    s.SendKey("Enter");
  }

  ScratchFolder home_;
};

TEST_F(ReadersE2eTest, NeomuttSendsTheMailWithOneTagline) {
  const std::string neomutt = Installed("neomutt");
  REQUIRE_READER(neomutt, "neomutt");
  WriteNeomuttrc("set sig_dashes=no signature=\"\"\n");

  PtySession s(Options({neomutt, "-n", "-F", Path(".neomuttrc"), "-s", "Test", "you@example.org"}));
  ASSERT_TRUE(s.WaitForText("To: you@example.org")) << s.ScreenText();
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitForText("Subject: Test")) << s.ScreenText();
  s.SendKey("Enter");
  PickSecondTagline(s);
  ASSERT_TRUE(s.WaitForText("y:Send")) << s.ScreenText();
  // The message read over once more in the editor: kelmo sees it tagged.
  s.Send("e");
  // The reader takes keys again only once the editor and kelmo are done and
  // it has drawn its screen anew; a key before that may be thrown away.
  ASSERT_TRUE(s.WaitUntil([&] { return Count(home_.Read("edited.log"), "\n") == 2; })) << s.ScreenText();
  s.WaitStill(std::chrono::milliseconds(300));
  ASSERT_TRUE(s.WaitForText("y:Send")) << s.ScreenText();
  s.Send("y");
  EXPECT_TRUE(s.WaitExit().ExitedWith(0)) << s.ScreenText();

  const std::string sent = home_.Read("sent");
  EXPECT_TRUE(Body(sent).starts_with("Hello again from the test.\n")) << sent;
  EXPECT_EQ(Count(sent, "... *Second tagline*"), 1u) << sent;
  EXPECT_EQ(Count(sent, "\n-- "), 1u) << sent;
  EXPECT_EQ(sent.find('\r'), std::string::npos) << sent;
  // Each time the editor got the file alone, not kelmo's own arguments.
  EXPECT_EQ(home_.Read("typing.log").find("--edit"), std::string::npos);
}

TEST_F(ReadersE2eTest, TinPostsTheArticleWithOneTaglineInItsOwnLineEnds) {
  const std::string tin = Installed("tin");
  REQUIRE_READER(tin, "tin");
  WriteNewsSpool();

  PtySession s(TinOptions(tin));
  ASSERT_TRUE(s.WaitForText("Post subject", 20s)) << s.ScreenText();
  s.Send("Test\r");
  PickSecondTagline(s);
  ASSERT_TRUE(s.WaitForText("p=post")) << s.ScreenText();
  s.Send("e");
  // The reader takes keys again only once the editor and kelmo are done and
  // it has drawn its screen anew; a key before that may be thrown away.
  ASSERT_TRUE(s.WaitUntil([&] { return Count(home_.Read("edited.log"), "\n") == 2; })) << s.ScreenText();
  s.WaitStill(std::chrono::milliseconds(300));
  ASSERT_TRUE(s.WaitForText("p=post")) << s.ScreenText();
  s.Send("p");
  EXPECT_TRUE(s.WaitExit().ExitedWith(0)) << s.ScreenText();

  const std::string posted = home_.Read("posted");
  EXPECT_TRUE(Body(posted).ends_with("\nHello again from the test.\n-- \nMe\n... *Second tagline*\n")) << posted;
  EXPECT_EQ(posted.find('\r'), std::string::npos) << posted;
  // tin puts the cursor on the body's first line: "+N" reaches the editor before the file.
  const std::string typed = home_.Read("typing.log");
  EXPECT_TRUE(typed.starts_with("+")) << typed;
  EXPECT_NE(typed.find(Path(".article")), std::string::npos) << typed;
}

// A new user's first mails and articles: no config at all, then kelmo --init
// and the reader's line of the README's table, nothing else.
class FirstRunE2eTest : public ReadersE2eTest {
 protected:
  FirstRunE2eTest() { std::filesystem::remove_all(Path(".config/kelmo")); }

  void Init() const {
    PtyOptions options = Options({KelmoBinary(), "--init"});
    DetachedRun run = RunWithoutTerminal(options);
    ASSERT_TRUE(run.Status.ExitedWith(0)) << run.Err;
    ASSERT_NE(run.Out.find("kelmo: wrote config " + Path(".config/kelmo/kelmo.cfg")), std::string::npos) << run.Out;
  }

  // No tagfile yet: kelmo says which and how to get one, a key, and the
  // reader goes on with the message as the editor left it.
  static void PassTheMissingTagfile(PtySession& s) {
    ASSERT_TRUE(s.WaitForText("KELMO: Tagfile not found")) << s.ScreenText();
    ASSERT_TRUE(s.WaitForText("kelmo --init writes a starter one")) << s.ScreenText();
    s.SendKey("Enter");
  }

  static void PickTheFirstTagline(PtySession& s) {
    ASSERT_TRUE(s.WaitForText("Written offline, read online")) << s.ScreenText();
    ASSERT_TRUE(s.WaitStill());
    s.SendKey("Enter");
  }
};

TEST_F(FirstRunE2eTest, NeomuttSendsBeforeAndAfterInitWithItsOwnSignatureOnce) {
  const std::string neomutt = Installed("neomutt");
  REQUIRE_READER(neomutt, "neomutt");
  // neomutt's own signature, ~/.signature with its "-- " line.
  home_.Write(".signature", "Me\n");
  WriteNeomuttrc("");
  const auto send = [&](bool after_init) {
    PtySession s(Options({neomutt, "-n", "-F", Path(".neomuttrc"), "-s", "Test", "you@example.org"}));
    EXPECT_TRUE(s.WaitForText("To: you@example.org")) << s.ScreenText();
    s.SendKey("Enter");
    EXPECT_TRUE(s.WaitForText("Subject: Test")) << s.ScreenText();
    s.SendKey("Enter");
    if (after_init)
      PickTheFirstTagline(s);
    else
      PassTheMissingTagfile(s);
    EXPECT_TRUE(s.WaitForText("y:Send")) << s.ScreenText();
    s.Send("y");
    EXPECT_TRUE(s.WaitExit().ExitedWith(0)) << s.ScreenText();
    return home_.Read("sent");
  };

  const std::string before = send(false);
  EXPECT_NE(Body(before).find("Hello from the test.\n"), std::string::npos) << before;
  EXPECT_EQ(Count(before, "\n... "), 0u) << before;
  EXPECT_EQ(Count(before, "\n-- \nMe\n"), 1u) << before;

  Init();
  const std::string after = send(true);
  EXPECT_NE(Body(after).find("Hello from the test.\n"), std::string::npos) << after;
  EXPECT_EQ(Count(after, "\n-- "), 1u) << after;
  EXPECT_EQ(Count(after, "Me\n"), 1u) << after;
  EXPECT_EQ(Count(after, "\n... "), 1u) << after;
  EXPECT_TRUE(after.ends_with("\n... *Written offline, read online, answered eventually.*\n")) << after;
}

TEST_F(FirstRunE2eTest, TinPostsBeforeAndAfterInitWithTheSignatureOfItsRowOnce) {
  const std::string tin = Installed("tin");
  REQUIRE_READER(tin, "tin");
  WriteNewsSpool();
  // tin adds no ~/.signature of its own: kelmo does, as the README's tin row says.
  home_.Write(".signature", "-- \nMe\n");
  const auto post = [&](bool after_init) {
    PtySession s(TinOptions(tin));
    EXPECT_TRUE(s.WaitForText("Post subject", 20s)) << s.ScreenText();
    s.Send("Test\r");
    if (after_init)
      PickTheFirstTagline(s);
    else
      PassTheMissingTagfile(s);
    EXPECT_TRUE(s.WaitForText("p=post")) << s.ScreenText();
    s.Send("p");
    EXPECT_TRUE(s.WaitExit().ExitedWith(0)) << s.ScreenText();
    return home_.Read("posted");
  };

  const std::string before = post(false);
  EXPECT_TRUE(Body(before).ends_with("\nHello from the test.\n")) << before;

  Init();
  std::ofstream(Path(".config/kelmo/kelmo.cfg"), std::ios::app) << "Signature = ~/.signature\n";
  const std::string after = post(true);
  EXPECT_TRUE(Body(after).ends_with(
      "\nHello from the test.\n-- \nMe\n... *Written offline, read online, answered eventually.*\n"))
      << after;
  EXPECT_EQ(Count(after, "\n-- "), 1u) << after;
  EXPECT_EQ(Count(after, "\n... "), 1u) << after;
}

}  // namespace
