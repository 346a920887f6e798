// config.ini as a player edits it by hand, in the real game: a save-file name that would leave the
// app-data folder, a value of the wrong kind for a name, a language or the score server, and a score
// server that is no host[:port][/path], are each refused with a log line naming the key, and the game
// plays on into the first island with the default in their place.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/game/app/game_run_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

class ConfigValues : public GameRunTest {
 protected:
  ConfigValues() : GameRunTest("settings") {}
};

struct ConfigCase {
  const char* config;     // the Config table's fields
  const char* line;       // the log line that refuses the value
  const char* storeName;  // the save name whose store the run keeps
};

// Play, then Palm Cove.
const char* kToTheIsland = "5 move 512 238\n8 click 512 238\n40 click 512 238\n";

TEST_F(ConfigValues, AValueRefusedIsLoggedAndTheDefaultPlays) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const std::vector<ConfigCase> cases = {
      {"SaveFile = '../escape'", "Config.SaveFile '../escape' is not a plain file name, using tamblex", "tamblex"},
      {"SaveFile = '/tmp/escape'", "Config.SaveFile '/tmp/escape' is not a plain file name, using tamblex", "tamblex"},
      {"SaveFile = '..'", "Config.SaveFile '..' is not a plain file name, using tamblex", "tamblex"},
      {"SaveFile = string.rep('a', 300)", "is not a plain file name, using tamblex", "tamblex"},
      {"SaveFile = 12", "Config.SaveFile is not a text in quotes; using tamblex", "tamblex"},
      {"SaveFile = {}", "Config.SaveFile is not a text in quotes; using tamblex", "tamblex"},
      {"SaveFile = 0/0", "Config.SaveFile is not a text in quotes; using tamblex", "tamblex"},
      {"SaveFile = 'kept', Language = '../../etc/passwd', ForceLang = true",
       "Language '../../etc/passwd' has no string table, using english", "kept"},
      {"SaveFile = 'kept', Language = 5, ForceLang = true", "Config.Language is not a text in quotes; using auto",
       "kept"},
      {"SaveFile = 'kept', UploadHighScore = true, HighScoreServer = {}",
       "Config.HighScoreServer is not a text in quotes; using none", "kept"},
      // Server addresses that would send each score to another host, to a place that is not the
      // score page, or nowhere while the island waits on the retries.
      {"SaveFile = 'kept', UploadHighScore = true, HighScoreServer = 'http://127.0.0.1:9'",
       "Config.HighScoreServer 'http://127.0.0.1:9' is not a server address (host[:port][/path]); no scores are sent",
       "kept"},
      {"SaveFile = 'kept', UploadHighScore = true, HighScoreServer = '127.0.0.1:99999'",
       "Config.HighScoreServer '127.0.0.1:99999' is not a server address", "kept"},
      {"SaveFile = 'kept', UploadHighScore = true, HighScoreServer = '127.0.0.1:abc'",
       "Config.HighScoreServer '127.0.0.1:abc' is not a server address", "kept"},
      {"SaveFile = 'kept', UploadHighScore = true, HighScoreServer = '[::1]:x'",
       "Config.HighScoreServer '[::1]:x' is not a server address", "kept"},
      {"SaveFile = 'kept', UploadHighScore = true, HighScoreServer = '127.0.0.1:9#here'",
       "Config.HighScoreServer '127.0.0.1:9#here' is not a server address", "kept"},
      {"SaveFile = 'kept', UploadHighScore = true, HighScoreServer = ' scores.example.org'",
       "Config.HighScoreServer ' scores.example.org' is not a server address", "kept"},
      {"SaveFile = 'kept', UploadHighScore = true, HighScoreServer = 'scores.example.org\\n:80'",
       "Config.HighScoreServer 'scores.example.org\\n:80' is not a server address", "kept"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const ConfigCase& c = cases[i];
    SCOPED_TRACE(c.config);
    const fs::path folder = PrepareRunFolder(root, "run" + std::to_string(i), "unused", kToTheIsland);
    std::ofstream(folder / "base/config.ini") << "Config = { " << c.config << " }\n";
    const pid_t pid = StartScripted(folder, 80);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(Wait(pid), kRunEnded);
    const std::string log = Read(folder / "data/Tamblex/velandra.log");
    EXPECT_NE(log.find(c.line), std::string::npos) << log.substr(0, 4000);
    EXPECT_NE(log.find("Entering game state game"), std::string::npos) << "the first island was played";
    EXPECT_TRUE(fs::exists(StoreOf(folder, c.storeName)));
  }
}

}  // namespace
