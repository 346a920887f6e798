// The script class "GameRMS" and the global GetRMS on a plain engine state.
#include <gtest/gtest.h>

#include "engine/core/app/profile/game_rms.h"
#include "engine/script/scripthelper.h"
#include "tests/engine/core/app/profile/rms_test_util.h"

namespace {

// Each test starts with a fresh script state that knows the class but has no store to hand out. A
// test builds its own store and passes its address to SetScriptInstance before any script calls a
// method on GetRMS().
class GameRMSScript : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = script::CreateState();
    ASSERT_NE(state_, nullptr);
    GameRMS::RegisterLua(state_->GetCState());
  }
  // The instance is static and outlives the fixture, so it is cleared here to keep one test's
  // store from showing up in the next.
  void TearDown() override { GameRMS::SetScriptInstance(nullptr); }

  // Runs a chunk that sets the global "r"; returns its value as text.
  std::string Eval(const std::string& expression) {
    std::string error;
    // tostring lets nil, booleans and numbers all be compared as text. A failed chunk comes back
    // as "error: ...", so the mismatch shows the reason.
    if (state_->RunString("r = tostring(" + expression + ")", &error) != luakit::RunResult::Ok)
      return "error: " + error;
    return state_->GetGlobal("r").GetString();
  }

  script::StatePtr state_;
};

// The inner block ends without clearing the instance by hand, so the last check holds only if
// destroying the store withdraws it.
TEST_F(GameRMSScript, GetRMSIsNilUntilTheStoreExists) {
  EXPECT_EQ(Eval("GetRMS()"), "nil");
  rmstest::ScratchDir dir;
  {
    GameRMS store(dir.File("store"));
    GameRMS::SetScriptInstance(&store);
    EXPECT_EQ(Eval("GetRMS() ~= nil"), "true");
  }
  // A destroyed store is no longer handed out.
  EXPECT_EQ(Eval("GetRMS()"), "nil");
}

TEST_F(GameRMSScript, ScriptsDriveTheStore) {
  rmstest::ScratchDir dir;
  GameRMS store(dir.File("store"));
  store.SetCheatProfileName("tester");
  GameRMS::SetScriptInstance(&store);
  std::string error;
  // Adding a profile also selects it, so after the second AddProfile "Tester" is current.
  // SetProfile(0) goes back to Ann, and the level, int and trophy values that follow land in her
  // slot.
  ASSERT_EQ(state_->RunString(R"(
    local rms = GetRMS()
    rms:Load()
    ok1 = rms:AddProfile("Ann", "english", "Harbour")
    ok2 = rms:AddProfile("Tester", "french", "Lab")
    rms:SetProfile(0)
    rms:SetOpen(3, 2)
    rms:SetScore(3, 450)
    rms:SetInt(10, -7)
    rms:SetTrophyValue(4, 2)
    rms:SetSoundVolume(30.5)
    rms:SetUseFullscreenEnabled(false)
    rms:SetLanguage("japanese")
    saved = rms:Save()
  )",
                              &error),
            luakit::RunResult::Ok)
      << error;
  EXPECT_TRUE(state_->GetGlobal("ok1").GetBoolean());
  EXPECT_TRUE(state_->GetGlobal("saved").GetBoolean());
  EXPECT_EQ(store.GetProfileC(), 2);
  EXPECT_EQ(store.GetScore(3), 450);

  // Indices past the end (level 2000, int 3000, trophy 1000) give each getter's fallback. Language
  // ID 5 has no profile, so it yields the store's own language, not Ann's "english".
  const std::pair<const char*, const char*> cases[] = {
      {"GetRMS():GetProfileC()", "2"},
      {"GetRMS():GetMaxProfileC()", "7"},
      {"GetRMS():GetCurrentProfile()", "0"},
      {"GetRMS():ProfileValid()", "true"},
      {"GetRMS():GetName()", "Ann"},
      {"GetRMS():GetNameFromID(1)", "Tester"},
      {"GetRMS():GetNameFromID(9)", ""},
      {"GetRMS():GetLocation()", "Harbour"},
      {"GetRMS():GetLocationFromID(1)", "Lab"},
      {"GetRMS():GetLanguage()", "japanese"},
      {"GetRMS():GetLanguageFromID(5)", "japanese"},
      {"GetRMS():IsOpen(3)", "2"},
      {"GetRMS():IsCleared(3)", "true"},
      {"GetRMS():IsOpen(2000)", "0"},
      {"GetRMS():GetRank(2000)", "100"},
      {"GetRMS():GetRank(3)", "0"},
      {"GetRMS():GetInt(10)", "-7"},
      {"GetRMS():GetInt(3000)", "0"},
      {"GetRMS():GetTrophyValue(4)", "2"},
      {"GetRMS():GetTrophyValue(1000)", "-1"},
      {"GetRMS():GetSoundVolume()", "30.5"},
      {"GetRMS():GetMusicVolume()", "100"},
      {"GetRMS():IsUseFullscreenEnabled()", "false"},
      {"GetRMS():IsCheating()", "false"},
      {"GetRMS():IsValidProfileName('   ')", "false"},
      {"GetRMS():IsValidProfileName('Bo')", "true"},
      {"GetRMS():ProfileNameExists('ANN', false)", "true"},
      {"GetRMS():ProfileNameExists('ANN', true)", "false"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(Eval(c.first), c.second);
  }

  // The cheat flag is read while Tester is selected, before the deletion. Removing slot 0 then
  // moves Tester from 1 to 0, and the current index follows.
  ASSERT_EQ(
      state_->RunString("GetRMS():SetProfile(1); cheat = GetRMS():IsCheating(); GetRMS():DeleteProfile(0)", &error),
      luakit::RunResult::Ok)
      << error;
  EXPECT_TRUE(state_->GetGlobal("cheat").GetBoolean());
  EXPECT_EQ(store.GetProfileC(), 1);
  EXPECT_EQ(store.GetCurrentProfile(), 0);

  // The saved file holds what the script set.
  GameRMS again(dir.File("store"));
  // The script saved before Ann was deleted, so the file still has her as current player and
  // GetScore(3) finds her 450.
  again.Load();
  EXPECT_EQ(again.GetSoundVolume(), 30.5f);
  EXPECT_EQ(again.GetScore(3), 450);
}

TEST_F(GameRMSScript, BadArgumentsRaiseScriptErrorsNotCrashes) {
  rmstest::ScratchDir dir;
  GameRMS store(dir.File("store"));
  GameRMS::SetScriptInstance(&store);
  std::string error;
  EXPECT_NE(state_->RunString("GetRMS():GetInt('x')", &error), luakit::RunResult::Ok);
  // Called with a dot, the method gets nil where the store should be.
  EXPECT_NE(state_->RunString("GetRMS().GetInt(nil, 1)", &error), luakit::RunResult::Ok);
  EXPECT_NE(state_->RunString("GameRMS()", &error), luakit::RunResult::Ok);
  // The state still runs chunks after three errors; with no profile added, GetInt falls back to 0.
  EXPECT_EQ(Eval("GetRMS():GetInt(5)"), "0");
}

}  // namespace
