/*
 * Tests the recent-tagline file in two layers: FormatRecent and ParseRecent on strings in memory,
 * then WriteRecentFile and ReadRecentFile on real files in a ScratchFolder. ReadRecentFile turns
 * every failure into an empty list, so tests that must tell a damaged file from an empty one read
 * the raw bytes and parse them directly. The last two tests cover several processes writing at
 * once and the leftovers of a write that was killed.
 */
#include "store/recent_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/file_replacement.h"
#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using Taglines = std::vector<std::string>;
using namespace std::string_literals;

// Spelled out again on purpose of the check: a changed first line in the implementation would make
// files already written unreadable, and fails here.
constexpr std::string_view kHeader = "kelmo recent taglines 1\n";

// The mask drops the file type bits. A failed stat does not stop the test, but leaves the zeroed
// mode 0, which matches no expected mode either.
mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(RecentFile, EveryByteComesBackAndNoneEndsALineEarly) {
  // The s suffix keeps the bytes after the NUL, where a plain literal would end. The second
  // tagline already looks like an escape: its backslash is written as \x5c, giving \x5cx41, which
  // reads back as the text \x41 and not as the letter A.
  const Taglines taglines = {"plain words", "back\\slash and \\x41 written out", "CR\rLF\nEOF\x1a NUL\0 DEL\x7f TAB\t"s,
                             "\xc3\xa9t\xc3\xa9 and CP437 \x82\xff", " blanks kept inside the file "};
  const std::string bytes = FormatRecent(taglines);
  // Six line ends for five taglines: the header's and one each, since the LF inside the third is
  // written as \x0a.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 1 + static_cast<long>(taglines.size()));
  EXPECT_EQ(bytes.find('\r'), std::string::npos);
  EXPECT_EQ(ParseRecent(bytes), taglines);
  EXPECT_EQ(ParseRecent(FormatRecent({})), Taglines());
}

TEST(RecentFile, AnythingElseIsNoRecentFile) {
  const std::string header(kHeader);
  const struct {
    const char* What;
    std::string Bytes;
  } cases[] = {
      {"empty", ""},
      {"another kind of file", "Never trust a smiling cat\n"},
      {"another version", "kelmo recent taglines 2\none\n"},
      {"first line cut short", header.substr(0, 10)},
      {"last line without its end", header + "one\ntw"},
      {"an empty line", header + "one\n\ntwo\n"},
      {"a raw CR", header + "one\r\n"},
      {"a raw control byte", header + "o\x01ne\n"},
      {"an escape cut short", header + "one\\x4\n"},
      {"an escape that is no \\x", header + "one\\n\n"},
      {"capital hex digits", header + "one\\x0D\n"},
      {"a byte that needs no escape", header + "\\x41\n"},
      {"a tagline too long", header + std::string(kMaxRecentTaglineBytes + 1, 'x') + "\n"},
      {"too many taglines",
       [&] {
         std::string bytes = header;
         for (std::size_t i = 0; i <= kMaxRecentTaglines; ++i) bytes += std::to_string(i) + "t\n";
         return bytes;
       }()},
  };
  // Each tagline has exactly one accepted spelling: \x0D fails because only lower-case digits are
  // known, \x41 because A must stand unescaped. One bad line rejects the whole file.
  for (const auto& c : cases) EXPECT_EQ(ParseRecent(c.Bytes), std::nullopt) << c.What;
  // At the limits it still is one.
  std::string full = header;
  // That is 24 + 1000 * 1025 = 1,025,024 bytes, well below the size limit, which allows four bytes
  // for each tagline byte.
  for (std::size_t i = 0; i < kMaxRecentTaglines; ++i) full += std::string(kMaxRecentTaglineBytes, 'x') + "\n";
  EXPECT_EQ(ParseRecent(full).value_or(Taglines()).size(), kMaxRecentTaglines);
}

TEST(RecentFile, PlaceFollowsXdgStateHomeElseTheHome) {
  ScratchFolder folder;
  fs::create_directories("home");
  const std::string home = (folder.Path() / "home").string();
  WriteBytes("plain", "");
  const std::string not_a_folder = (folder.Path() / "plain").string();
  const struct {
    const char* Xdg;
    const char* Home;
    std::string Place;
  } cases[] = {
      {"/var/st", home.c_str(), "/var/st/kelmo/recent"},
      {"/var/st/", nullptr, "/var/st/kelmo/recent"},  // no home needed
      {nullptr, home.c_str(), home + "/.local/state/kelmo/recent"},
      {"", home.c_str(), home + "/.local/state/kelmo/recent"},
      {"state", home.c_str(), home + "/.local/state/kelmo/recent"},  // not absolute: ignored
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
      {nullptr, "/no/such/home", ""},
      {nullptr, not_a_folder.c_str(), ""},
  };
  // An absolute state folder is used without a look at the home or the disk, so /var/st need not
  // exist; in the other cases the home must be an existing folder.
  for (const auto& c : cases)
    EXPECT_EQ(RecentFilePlace(c.Xdg, c.Home), c.Place)
        << (c.Xdg ? c.Xdg : "(unset)") << " " << (c.Home ? c.Home : "(unset)");
}

TEST(RecentFile, WrittenPrivatelyWholeAndReadBack) {
  ScratchFolder folder;
  const mode_t old_umask = umask(0);  // the modes are kelmo's, not the umask's
  const fs::path path = folder.Path() / "state/kelmo/recent";
  EXPECT_TRUE(WriteRecentFile(path.string(), {"one", "two"}));
  // The umask belongs to the whole process. No ASSERT may come between the two calls, since its
  // early return would leave it at 0.
  umask(old_umask);
  EXPECT_EQ(ModeOf(folder.Path() / "state"), 0700u);
  EXPECT_EQ(ModeOf(folder.Path() / "state/kelmo"), 0700u);
  EXPECT_EQ(ModeOf(path), 0600u);
  EXPECT_EQ(ReadRecentFile(path.string()), (Taglines{"one", "two"}));

  // Replaced whole, the newest kept, and nothing left beside it.
  Taglines many;
  // Taglines 0t to 1004t make 1005, so the five oldest go and 5t comes first. This also pins the
  // order of steps: cutting to 1000 before dropping the two unfit ones below would remove seven
  // and keep only 998.
  for (std::size_t i = 0; i < kMaxRecentTaglines + 5; ++i) many.push_back(std::to_string(i) + "t");
  many.push_back("");                                            // never a tagline
  many.push_back(std::string(kMaxRecentTaglineBytes + 1, 'x'));  // too long to keep
  EXPECT_TRUE(WriteRecentFile(path.string(), many));
  const Taglines back = ReadRecentFile(path.string());
  ASSERT_EQ(back.size(), kMaxRecentTaglines);
  EXPECT_EQ(back.front(), "5t");
  EXPECT_EQ(back.back(), "1004t");
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

TEST(RecentFile, ADamagedOrStrangeFileReadsAsEmptyAndIsReplaced) {
  ScratchFolder folder;
  fs::create_directories("kelmo");
  const std::string path = (folder.Path() / "kelmo/recent").string();
  EXPECT_EQ(ReadRecentFile(path), Taglines());  // missing

  // The intact line "one" is lost too: a file is taken whole or not at all.
  WriteBytes(path, std::string(kHeader) + "one\ntw");
  EXPECT_EQ(ReadRecentFile(path), Taglines());
  EXPECT_TRUE(WriteRecentFile(path, {"three"}));
  EXPECT_EQ(ReadBytes(path), std::string(kHeader) + "three\n");

  // A FIFO is never waited on; a folder cannot be replaced, and says so only
  // by the result.
  fs::remove(path);
  // Opening a FIFO for reading normally blocks until a writer comes; O_NONBLOCK avoids that, and
  // the regular-file check then turns it away.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(ReadRecentFile(path), Taglines());
  fs::remove(path);
  fs::create_directories(path + "/inside");
  EXPECT_EQ(ReadRecentFile(path), Taglines());
  EXPECT_FALSE(WriteRecentFile(path, {"four"}));
  // The one entry is the folder itself, so the failed write left no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path() / "kelmo"), fs::directory_iterator()), 1);

  // A file where a folder should be: no folder, no file, no throw.
  WriteBytes("blocked", "");
  EXPECT_FALSE(WriteRecentFile((folder.Path() / "blocked/kelmo/recent").string(), {"five"}));
}

// Runs writing at once each lose to the other in turn, and a reader meanwhile
// always finds one of their files whole.
TEST(RecentFile, WritersAtOnceLeaveAWholeFileEveryMoment) {
  ScratchFolder folder;
  const std::string path = (folder.Path() / "kelmo/recent").string();
  // A reader may get in before the first writer, so a whole file has to be there from the start.
  ASSERT_TRUE(WriteRecentFile(path, {"start"}));
  std::vector<pid_t> writers;
  for (int w = 0; w < 4; ++w) {
    writers.push_back(ForkChild([&path, w] {
      for (int i = 0; i < 200; ++i) {
        Taglines taglines;
        // The files run from 1 to 30 lines and start over, so a short one often follows a long one
        // and remains of the longer would show.
        for (int k = 0; k <= i % 30; ++k) taglines.push_back(std::to_string(w) + " writes " + std::to_string(k));
        if (!WriteRecentFile(path, taglines)) _exit(1);
      }
      // _exit ends the child without running destructors or exit handlers copied from the parent;
      // the status is its only report.
      _exit(0);
    }));
    // A failed fork must end the test here: the loop below skips ids that are not positive, yet
    // would count this one as running forever.
    ASSERT_GT(writers.back(), 0);
  }
  int reads = 0, whole = 0;
  for (std::size_t running = writers.size(); running > 0;) {
    ++reads;
    // ReadRecentFile would hide a torn file behind an empty list, so the bytes are parsed here.
    whole += ParseRecent(ReadBytes(path)).has_value();
    for (pid_t& writer : writers) {
      int status = 0;
      // WNOHANG keeps the reads going while writers run. A finished writer's id becomes 0 so that
      // it is neither waited for nor counted again.
      if (writer > 0 && waitpid(writer, &status, WNOHANG) == writer) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        writer = 0;
        --running;
      }
    }
  }
  EXPECT_EQ(whole, reads);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path() / "kelmo"), fs::directory_iterator()), 1);
}

// A write killed before its rename leaves its temporary file: the next write
// removes one that old, and leaves alone one that a writer may still be busy
// with, as well as any other file of the folder.
TEST(RecentFile, AWriteRemovesWhatAKilledWriteLeftBehind) {
  ScratchFolder folder;
  const fs::path dir = folder.Path() / "kelmo";
  const std::string path = (dir / "recent").string();
  ASSERT_TRUE(WriteRecentFile(path, {"start"}));
  // These two differ in age alone once the times are set; the third is as old as the stale one but
  // belongs to another file name.
  const fs::path stale = dir / StoreTempName("recent", 1), live = dir / StoreTempName("recent", 2);
  const fs::path other = dir / StoreTempName("other", 3);
  for (const fs::path& p : {stale, live, other}) WriteBytes(p, "half a file");
  const timeval two_minutes_ago[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
  // Must follow the writing above, which sets the modification time to now.
  ASSERT_EQ(utimes(stale.c_str(), two_minutes_ago), 0);
  ASSERT_EQ(utimes(other.c_str(), two_minutes_ago), 0);
  ASSERT_TRUE(WriteRecentFile(path, {"start", "next"}));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(ParseRecent(ReadBytes(path)), (Taglines{"start", "next"}));
}

}  // namespace
