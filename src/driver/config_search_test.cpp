/*
 * Checks the list of places, the choice among them and the wording of the report. The first test
 * passes the environment values in as arguments, so the variables of the test process play no
 * part. The second works on real files and builds up step by step, each new file changing what
 * later lookups find.
 */
#include "driver/config_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace {

using Places = std::vector<std::string>;

// A final '/' on either variable must not be doubled: "/x/conf" and "/x/conf/" give the same path,
// and "/" gives "/kelmo/kelmo.cfg".
TEST(ConfigPlaces, CurrentFolderOnlyForTheReaderShellThenTheXdgFolder) {
  const struct {
    bool CurrentFolder;
    const char* Xdg;
    const char* Home;
    ::Places Places;
  } cases[] = {
      {true, "/x/conf", "/home/me", {"kelmo.cfg", "/x/conf/kelmo/kelmo.cfg"}},
      {false, "/x/conf/", "/home/me", {"/x/conf/kelmo/kelmo.cfg"}},
      {false, nullptr, "/home/me", {"/home/me/.config/kelmo/kelmo.cfg"}},
      {false, "", "/home/me/", {"/home/me/.config/kelmo/kelmo.cfg"}},
      {false, "conf", "/home/me", {"/home/me/.config/kelmo/kelmo.cfg"}},  // not absolute: ignored
      {true, nullptr, "", {"kelmo.cfg"}},
      {false, nullptr, nullptr, {}},
      {false, "/", nullptr, {"/kelmo/kelmo.cfg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.CurrentFolder << " " << (c.Xdg ? c.Xdg : "(unset)") << " "
                                    << (c.Home ? c.Home : "(unset)"));
    EXPECT_EQ(ConfigPlaces(c.CurrentFolder, c.Xdg, c.Home), c.Places);
  }
}

TEST(FirstPresentPlace, MissingMovesOnAndAnythingElseIsTheConfig) {
  // Relative names below land in this folder: "locked" is created by a relative name and looked up
  // through folder.Path().
  ScratchFolder folder;
  const std::string xdg = (folder.Path() / "xdg/kelmo/kelmo.cfg").string();
  std::filesystem::create_directories(folder.Path() / "xdg/kelmo");
  WriteBytes(xdg, "");
  // These lookups have to run before KELMO.CFG is written; after that, "kelmo.cfg" is found and
  // the search no longer moves on.
  EXPECT_EQ(FirstPresentPlace({"kelmo.cfg", xdg}), xdg);
  EXPECT_EQ(FirstPresentPlace({"kelmo.cfg", "nothing/here.cfg"}), "");
  EXPECT_EQ(FirstPresentPlace({}), "");

  // A file where a folder should be is no config either.
  WriteBytes("plain", "");
  EXPECT_EQ(FirstPresentPlace({"plain/kelmo/kelmo.cfg", xdg}), xdg);

  // A kelmo.cfg in another case is the one in the current folder, as always.
  WriteBytes("KELMO.CFG", "");
  EXPECT_EQ(FirstPresentPlace({"kelmo.cfg", xdg}), "kelmo.cfg");

  // A folder that may not be searched hides the user's config rather than
  // lacking one: reading it is what reports the trouble.
  std::filesystem::create_directories("locked/kelmo");
  WriteBytes("locked/kelmo/kelmo.cfg", "");
  const std::string locked = (folder.Path() / "locked/kelmo/kelmo.cfg").string();
  // If the lock failed, the file would simply be found and the same place returned, so the test
  // would pass without having checked anything.
  ASSERT_EQ(chmod("locked", 0), 0);
  // A privileged user passes over mode bits, so the lookup runs without privileges and hands its
  // verdict back as the status, 0 for the expected place.
  int status = RunUnprivileged([&] { return FirstPresentPlace({locked, xdg}) == locked ? 0 : 1; });
  // Unlocked before the checks, so that the folder does not stay closed whichever way the test
  // ends.
  chmod("locked", 0755);
  SKIP_WHEN_RESTRICTED(status);
  EXPECT_EQ(status, 0);
}

TEST(NoConfigLine, NamesThePlacesLookedIn) {
  EXPECT_EQ(NoConfigLine({"kelmo.cfg", "/h/.config/kelmo/kelmo.cfg"}),
            "kelmo: no kelmo.cfg; looked for ./kelmo.cfg and /h/.config/kelmo/kelmo.cfg; kelmo --init writes one");
  EXPECT_EQ(NoConfigLine({"/h/.config/kelmo/kelmo.cfg"}),
            "kelmo: no kelmo.cfg; looked for /h/.config/kelmo/kelmo.cfg; kelmo --init writes one");
  EXPECT_EQ(NoConfigLine({}),
            "kelmo: no kelmo.cfg: neither XDG_CONFIG_HOME nor HOME is set, and no --config given; "
            "kelmo --init --config FILE writes one");
}

}  // namespace
