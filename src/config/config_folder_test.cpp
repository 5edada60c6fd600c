#include "config/config_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(ConfigFolderOf, TheFolderAsGiven) {
  const std::pair<const char*, const char*> cases[] = {
      {"kelmo.cfg", ""},
      {"./kelmo.cfg", "./"},
      {"/home/me/.config/kelmo/kelmo.cfg", "/home/me/.config/kelmo/"},
      {"../cfg/k.cfg", "../cfg/"},
      {"/k.cfg", "/"},
      {"odd\\name:x.cfg", ""},  // only '/' separates the folders of a path from the command line
  };
  for (const auto& [path, folder] : cases) EXPECT_EQ(ConfigFolderOf(path), folder) << path;
}

TEST(InConfigFolder, RelativeNamesLeadFromTheConfigsFolder) {
  NameRoots roots;
  roots.ConfigFolder = "/cfg/kelmo/";
  roots.Home = "/home/me";
  const std::pair<const char*, const char*> cases[] = {
      {"TAGFILE.TXT", "/cfg/kelmo/TAGFILE.TXT"},
      {"TAGS/*.TAG", "/cfg/kelmo/TAGS/*.TAG"},
      {"TAGS\\FUN.TXT", "/cfg/kelmo/TAGS\\FUN.TXT"},
      {"../SHARED.TXT", "/cfg/kelmo/../SHARED.TXT"},
      {"/ETC/TAGS.TXT", "/ETC/TAGS.TXT"},
      {"\\ETC\\TAGS.TXT", "\\ETC\\TAGS.TXT"},
      {"~/SIG.TXT", "/home/me/SIG.TXT"},
      {"~\\SIG.TXT", "/home/me\\SIG.TXT"},
      {"~", "/cfg/kelmo/~"},  // only "~/" is the home
      {"~OTHER/SIG.TXT", "/cfg/kelmo/~OTHER/SIG.TXT"},
      {"", ""},  // no Signature stays none
  };
  for (const auto& [name, path] : cases) EXPECT_EQ(InConfigFolder(roots, name), path) << name;

  roots.Home = std::string(1, '/');  // the whole file system as the home
  EXPECT_EQ(InConfigFolder(roots, "~/SIG.TXT"), "/SIG.TXT");
  roots.Home = "";  // HOME unset or empty: "~" is an ordinary name
  EXPECT_EQ(InConfigFolder(roots, "~/SIG.TXT"), "/cfg/kelmo/~/SIG.TXT");
  roots.ConfigFolder = "";  // ./kelmo.cfg: the current folder
  EXPECT_EQ(InConfigFolder(roots, "TAGFILE.TXT"), "TAGFILE.TXT");
}

}  // namespace
