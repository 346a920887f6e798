// The game folder: the working folder when it holds the game, else the program's folder when that does.
#include "game/shell/game_folder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Checks the choice between the working folder and the program's folder without touching the disk:
// the test passes in the function that answers whether a path exists. The working folder is asked
// first and wins even when both hold the game, and either the archive or config.ini is enough to
// mark a folder.
TEST(GameFolder, TheFolderThatHoldsTheGameIsChosen) {
  struct Case {
    const char* what;
    std::set<std::string> files;
    const char* chosen;
  };
  const Case cases[] = {
      {"started in the game folder", {"/work/velandra.arc", "/opt/game/velandra.arc"}, "/work"},
      {"a working folder with only the configuration", {"/work/config.ini", "/opt/game/velandra.arc"}, "/work"},
      {"started from elsewhere", {"/opt/game/velandra.arc"}, "/opt/game"},
      {"loose content beside the program", {"/opt/game/config.ini"}, "/opt/game"},
      {"no game anywhere: the working folder stays", {}, "/work"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto exists = [&c](const std::string& path) { return c.files.count(path) > 0; };
    EXPECT_EQ(ChooseGameFolder("/work", "/opt/game", exists), c.chosen);
  }
}

TEST(GameFolder, FoldersWithATrailingSlashOrNoneAtAll) {
  const auto exists = [](const std::string& path) { return path == "/opt/game/velandra.arc"; };
  // The lookup knows only the path with a single slash, so a doubled one would miss; the chosen
  // folder comes back as given, slash included.
  EXPECT_EQ(ChooseGameFolder("/work/", "/opt/game/", exists), "/opt/game/");
  EXPECT_EQ(ChooseGameFolder("/work", "", exists), "/work") << "the program's folder unknown";
}

}  // namespace
