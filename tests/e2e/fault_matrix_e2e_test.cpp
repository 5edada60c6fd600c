// The real binary on real file errors, in a pseudo-terminal: a full disk at
// the store and at the append, a read-only message, tagfile, folder and file
// system, a tagfile that turns into a folder, a FIFO or a symlink while its
// list is shown, and a message deleted while the user browses. In every case
// the terminal comes back, the report names the error, and no file loses a
// byte or gains a stray one.
//
// A full disk and a read-only file system are a small tmpfs in a mount
// namespace of the test's own child; access is denied to a child that has
// given up root. Either case is skipped where the child cannot do that. Such
// a child checks the files itself (the mount is gone when it ends) and
// reports what it found by its exit status.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "pty_session.h"
#include "support/any_user_binary.h"
#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kConfig = "# defaults\r\n";
constexpr std::string_view kMessage = "Hello all,\r\n\r\nsee you on Thursday.\r\n";
constexpr std::string_view kTaglines = "first tagline\r\nsecond tagline\r\n";
constexpr std::string_view kTyped = "a new one";

// What the user does once the list is shown: type a new tagline and store it
// with F10, or take the marked one with Enter.
enum class Act { kStore, kTake };

struct Ended {
  ExitStatus Status;
  std::string Screen;
  bool ListShown = false;
  bool TerminalBack = false;  // the alternate screen is left
};

// One run of `kelmo` on MSG.TMP in `dir`; `while_shown` runs once the list
// is on the screen, before the user acts.
Ended Browse(const fs::path& dir, Act act, const std::function<void()>& while_shown = {},
             const std::string& kelmo = KelmoBinary()) {
  PtyOptions options;
  options.Argv = {kelmo, "MSG.TMP"};
  options.Dir = dir;
  PtySession s(options);
  Ended ended;
  // A run may end before any list, when it finds the fault first.
  s.WaitUntil([&] {
    const std::string screen = s.ScreenText();
    return screen.find("first tagline") != std::string::npos || screen.find("Runtime error") != std::string::npos;
  });
  ended.ListShown = s.AltScreen() && s.ScreenText().find("first tagline") != std::string::npos;
  if (ended.ListShown) {
    if (while_shown) while_shown();
    if (act == Act::kStore) {
      s.SendKey("F10");
      s.WaitForText("F10-accept/store");
      s.Send(kTyped);
      s.WaitForText(kTyped);
      s.SendKey("F10");
    } else {
      s.SendKey("Enter");
    }
  }
  ended.Status = s.WaitExit();
  ended.Screen = s.ScreenText();
  ended.TerminalBack = !s.AltScreen();
  return ended;
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

void WriteFiles(const fs::path& dir, std::string_view tagfile = kTaglines, std::string_view message = kMessage) {
  WriteBytes(dir / "kelmo.cfg", kConfig);
  WriteBytes(dir / "tagfile.txt", tagfile);
  WriteBytes(dir / "MSG.TMP", message);
}

// In a child, where gtest cannot report: the first rule that does not hold
// is printed and its number returned; 0 when all hold.
struct ChildChecks {
  int Failed = 0;
  int Count = 0;
  void Check(bool holds, const std::string& what) {
    ++Count;
    if (Failed == 0 && !holds) {
      Failed = Count;
      std::fprintf(stderr, "rule %d does not hold: %s\n", Count, what.c_str());
    }
  }
};

// Lines of 62 characters with CR LF: 64 of them fill one 4 KiB page, so a
// file of them can grow by no byte on a full disk.
std::string OnePage(std::string_view first_line) {
  std::string page(first_line);
  page += std::string(62 - first_line.size(), '.') + "\r\n";
  while (page.size() < 4096) page += std::string(62, 'x') + "\r\n";
  return page;
}

// Fills what is left of the disk that `dir` is on.
bool FillDisk(const fs::path& dir) {
  std::FILE* filler = std::fopen((dir / "filler").c_str(), "wb");
  if (filler == nullptr) return false;
  static const std::string kBlock(4096, 'f');
  while (std::fwrite(kBlock.data(), 1, kBlock.size(), filler) == kBlock.size()) {
  }
  std::fclose(filler);
  return true;
}

class FaultMatrixE2e : public ::testing::Test {
 protected:
  ScratchFolder dir_;
};

// The child that gives up root runs a copy of kelmo it may reach.
class FaultMatrixUnprivilegedE2e : public FaultMatrixE2e {
 protected:
  AnyUserBinary kelmo_{KelmoBinary()};
};

// ---- a full disk

TEST_F(FaultMatrixE2e, DiskFullAtTheStoreIsError101AndTheTagfileStaysWhole) {
  fs::create_directory("disk");
  const std::string tagfile = OnePage("first tagline");
  const int status = RunWithSmallDisk("disk", "size=64k", [&] {
    const fs::path disk = fs::absolute("disk");
    WriteFiles(disk, tagfile);
    if (!FillDisk(disk)) return kChildCannotRestrict;
    const Ended ended = Browse(disk, Act::kStore);
    ChildChecks checks;
    checks.Check(ended.ListShown, "the list is shown");
    checks.Check(ended.Status.ExitedWith(101), "exit status 101, got " + std::to_string(ended.Status.Code));
    checks.Check(ended.TerminalBack, "the terminal is given back");
    checks.Check(ended.Screen.find("Runtime error 101 at StoreTagfile") != std::string::npos, ended.Screen);
    checks.Check(ReadBytes(disk / "tagfile.txt") == tagfile, "the tagfile is unchanged");
    checks.Check(ReadBytes(disk / "MSG.TMP") == kMessage, "the message is unchanged");
    checks.Check(Names(disk) == std::set<std::string>{"kelmo.cfg", "tagfile.txt", "MSG.TMP", "filler"},
                 "no temporary file is left");
    return checks.Failed;
  });
  SKIP_WHEN_RESTRICTED(status);
  EXPECT_EQ(status, 0);
}

TEST_F(FaultMatrixE2e, DiskFullAtTheAppendIsError101AndLeavesTheMessageUnchanged) {
  fs::create_directory("disk");
  const std::string message = OnePage("Hello all,");
  const int status = RunWithSmallDisk("disk", "size=64k", [&] {
    const fs::path disk = fs::absolute("disk");
    WriteFiles(disk, kTaglines, message);
    if (!FillDisk(disk)) return kChildCannotRestrict;
    const Ended ended = Browse(disk, Act::kTake);
    ChildChecks checks;
    checks.Check(ended.ListShown, "the list is shown");
    checks.Check(ended.Status.ExitedWith(101), "exit status 101, got " + std::to_string(ended.Status.Code));
    checks.Check(ended.TerminalBack, "the terminal is given back");
    checks.Check(ended.Screen.find("Runtime error 101 at TagMessage") != std::string::npos, ended.Screen);
    // All or nothing: a part of the append would be a corrupted mail.
    checks.Check(ReadBytes(disk / "MSG.TMP") == message, "the message is unchanged");
    checks.Check(ReadBytes(disk / "tagfile.txt") == kTaglines, "the tagfile is unchanged");
    return checks.Failed;
  });
  SKIP_WHEN_RESTRICTED(status);
  EXPECT_EQ(status, 0);
}

// ---- no access

// Found out before the list: no F10 store can happen in a run that then fails.
TEST_F(FaultMatrixUnprivilegedE2e, ReadOnlyMessageIsError5BeforeTheListAndStaysAsItWas) {
  WriteFiles(dir_.Path());
  chmod("MSG.TMP", 0444);
  const int status = RunUnprivileged([&] {
    const Ended ended = Browse(dir_.Path(), Act::kTake, {}, kelmo_.Path());
    ChildChecks checks;
    checks.Check(!ended.ListShown, "no list is shown");
    checks.Check(ended.TerminalBack, "the terminal is given back");
    checks.Check(ended.Screen.find("Runtime error 5 at TagMessage (MSG.TMP)") != std::string::npos, ended.Screen);
    if (checks.Failed != 0) return 100 + checks.Failed;
    return ended.Status.Exited ? ended.Status.Code : -1;
  });
  SKIP_WHEN_RESTRICTED(status);
  EXPECT_EQ(status, 5);
  EXPECT_EQ(dir_.Read("MSG.TMP"), kMessage);
  EXPECT_EQ(dir_.Read("tagfile.txt"), kTaglines);
}

TEST_F(FaultMatrixUnprivilegedE2e, ReadOnlyTagfileIsError5AtTheStoreAndNothingChanges) {
  WriteFiles(dir_.Path());
  chmod("tagfile.txt", 0444);
  chmod("MSG.TMP", 0666);
  // The folder takes new files: only the tagfile itself is read-only.
  const int status = RunUnprivileged(
      [&] {
        const Ended ended = Browse(dir_.Path(), Act::kStore, {}, kelmo_.Path());
        ChildChecks checks;
        checks.Check(ended.ListShown, "the list is shown");
        checks.Check(ended.TerminalBack, "the terminal is given back");
        checks.Check(ended.Screen.find("Runtime error 5 at StoreTagfile") != std::string::npos, ended.Screen);
        if (checks.Failed != 0) return 100 + checks.Failed;
        return ended.Status.Exited ? ended.Status.Code : -1;
      },
      0777);
  SKIP_WHEN_RESTRICTED(status);
  EXPECT_EQ(status, 5);
  EXPECT_EQ(dir_.Read("tagfile.txt"), kTaglines);
  EXPECT_EQ(dir_.Read("MSG.TMP"), kMessage);
  EXPECT_EQ(Names(dir_.Path()), (std::set<std::string>{"kelmo.cfg", "tagfile.txt", "MSG.TMP"}));
}

// A folder that takes no new file: the store adds its line in place.
TEST_F(FaultMatrixUnprivilegedE2e, ReadOnlyFolderStillTakesTheStoreInPlace) {
  WriteFiles(dir_.Path());
  chmod("tagfile.txt", 0666);
  chmod("MSG.TMP", 0666);
  const int status = RunUnprivileged(
      [&] {
        const Ended ended = Browse(dir_.Path(), Act::kStore, {}, kelmo_.Path());
        if (!ended.ListShown || !ended.TerminalBack) return 100;
        return ended.Status.Exited ? ended.Status.Code : -1;
      },
      0555);
  SKIP_WHEN_RESTRICTED(status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir_.Read("tagfile.txt"), std::string(kTaglines) + std::string(kTyped) + "\r\n");
  EXPECT_EQ(dir_.Read("MSG.TMP"), std::string(kMessage) + "... *" + std::string(kTyped) + "*");
  EXPECT_EQ(Names(dir_.Path()), (std::set<std::string>{"kelmo.cfg", "tagfile.txt", "MSG.TMP"}));
}

// A file system mounted read-only: even root may write nothing there. A
// message on it is refused before the list; a tagfile on it, beside a message
// elsewhere, at the store.
TEST_F(FaultMatrixE2e, ReadOnlyFileSystemIsError5AtTheAppendAndAtTheStore) {
  fs::create_directory("disk");
  struct Case {
    const char* What;
    bool MessageOnIt;
    Act Does;
    const char* Report;
  };
  const Case cases[] = {
      {"the message on it", true, Act::kTake, "Runtime error 5 at TagMessage (MSG.TMP)"},
      {"only the tagfile on it", false, Act::kStore, "Runtime error 5 at StoreTagfile ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const int status = RunWithSmallDisk("disk", "size=64k", [&] {
      const fs::path disk = fs::absolute("disk");
      const fs::path here = c.MessageOnIt ? disk : fs::current_path();
      WriteFiles(here);
      if (!c.MessageOnIt) {
        WriteBytes(disk / "tagfile.txt", kTaglines);
        WriteBytes(here / "kelmo.cfg", "Taglines = " + (disk / "tagfile.txt").string() + "\r\n");
        fs::remove(here / "tagfile.txt");
      }
      if (mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return kChildCannotRestrict;
      const Ended ended = Browse(here, c.Does);
      ChildChecks checks;
      checks.Check(ended.ListShown != c.MessageOnIt, c.MessageOnIt ? "no list is shown" : "the list is shown");
      checks.Check(ended.Status.ExitedWith(5), "exit status 5, got " + std::to_string(ended.Status.Code));
      checks.Check(ended.TerminalBack, "the terminal is given back");
      checks.Check(ended.Screen.find(c.Report) != std::string::npos, ended.Screen);
      checks.Check(ReadBytes(disk / "tagfile.txt") == kTaglines, "the tagfile is unchanged");
      checks.Check(ReadBytes(here / "MSG.TMP") == kMessage, "the message is unchanged");
      checks.Check(Names(disk) == (c.MessageOnIt ? std::set<std::string>{"kelmo.cfg", "tagfile.txt", "MSG.TMP"}
                                                 : std::set<std::string>{"tagfile.txt"}),
                   "no file is added");
      return checks.Failed;
    });
    SKIP_WHEN_RESTRICTED(status);
    EXPECT_EQ(status, 0);
  }
}

// ---- files that change under the list

TEST_F(FaultMatrixE2e, TagfileReplacedByAFolderOrAFifoWhileShownThenF10IsError5AndLeftAlone) {
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "FIFO" : "folder");
    WriteFiles(dir_.Path());
    const Ended ended = Browse(dir_.Path(), Act::kStore, [&] {
      fs::remove("tagfile.txt");
      if (fifo) {
        ASSERT_EQ(mkfifo("tagfile.txt", 0644), 0);
      } else {
        fs::create_directory("tagfile.txt");
      }
    });
    ASSERT_TRUE(ended.ListShown) << ended.Screen;
    EXPECT_TRUE(ended.Status.ExitedWith(5)) << ended.Screen;
    EXPECT_TRUE(ended.TerminalBack);
    EXPECT_NE(ended.Screen.find("Runtime error 5 at StoreTagfile ("), std::string::npos) << ended.Screen;
    EXPECT_EQ(fs::symlink_status("tagfile.txt").type(), fifo ? fs::file_type::fifo : fs::file_type::directory);
    if (!fifo) {
      EXPECT_TRUE(fs::is_empty("tagfile.txt"));
    }
    EXPECT_EQ(dir_.Read("MSG.TMP"), kMessage);
    EXPECT_EQ(Names(dir_.Path()), (std::set<std::string>{"kelmo.cfg", "tagfile.txt", "MSG.TMP"}));
    fs::remove("tagfile.txt");
  }
}

// The store follows the link: the line goes to the end of the file it names.
TEST_F(FaultMatrixE2e, TagfileReplacedByASymlinkWhileShownThenF10StoresThroughIt) {
  WriteFiles(dir_.Path());
  const std::string other = "another file's line\r\n";
  const Ended ended = Browse(dir_.Path(), Act::kStore, [&] {
    dir_.Write("other.txt", other);
    fs::remove("tagfile.txt");
    fs::create_symlink("other.txt", "tagfile.txt");
  });
  ASSERT_TRUE(ended.ListShown) << ended.Screen;
  EXPECT_TRUE(ended.Status.ExitedWith(0)) << ended.Screen;
  EXPECT_TRUE(ended.TerminalBack);
  EXPECT_TRUE(fs::is_symlink("tagfile.txt"));
  EXPECT_EQ(fs::read_symlink("tagfile.txt"), "other.txt");
  EXPECT_EQ(dir_.Read("other.txt"), other + std::string(kTyped) + "\r\n");
  EXPECT_EQ(dir_.Read("MSG.TMP"), std::string(kMessage) + "... *" + std::string(kTyped) + "*");
  EXPECT_EQ(Names(dir_.Path()), (std::set<std::string>{"kelmo.cfg", "tagfile.txt", "other.txt", "MSG.TMP"}));
}

// The message is gone when the tagline is taken: it is not made anew.
TEST_F(FaultMatrixE2e, MessageDeletedWhileBrowsingIsError2AndNotMadeAgain) {
  WriteFiles(dir_.Path());
  const Ended ended = Browse(dir_.Path(), Act::kTake, [&] { fs::remove("MSG.TMP"); });
  ASSERT_TRUE(ended.ListShown) << ended.Screen;
  EXPECT_TRUE(ended.Status.ExitedWith(2)) << ended.Screen;
  EXPECT_TRUE(ended.TerminalBack);
  EXPECT_NE(ended.Screen.find("Runtime error 2 at TagMessage (MSG.TMP)"), std::string::npos) << ended.Screen;
  EXPECT_FALSE(dir_.Exists("MSG.TMP"));
  EXPECT_EQ(dir_.Read("tagfile.txt"), kTaglines);
}

}  // namespace
