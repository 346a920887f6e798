// What the island tells its advisor: the script's "EndTutorial", a release over the island while
// the advisor holds it, and nothing at all without an advisor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/world/island_fixture.h"
#include "tests/game/world/quiet_advisor.h"
#include "tests/game/world/island_script_state.h"

namespace {

using island_test::IslandTest;

class RecordingAdvisor : public island_test::QuietAdvisor {
 public:
  bool IsBlocking() const override { return blocking; }
  void Update(float) override { calls.push_back("Update"); }
  void FlushAndShowStageIntro(int32_t) override { calls.push_back("Stage"); }
  void EndTutorial() override { calls.push_back("EndTutorial"); }
  bool blocking = false;
  std::vector<std::string> calls;
};

class IslandAdvisorHooksTest : public IslandTest {
 protected:
  // Runs a chunk with the island as the global "glade".
  void Script(const char* chunk) {
    lua_State* L = island_test::IslandScriptState(island.get());
    EXPECT_EQ(luaL_dostring(L, chunk), 0) << lua_tostring(L, -1);
    lua_close(L);
  }
  RecordingAdvisor advisor;
};

TEST_F(IslandAdvisorHooksTest, TheScriptAndAReleaseEndTheTutorial) {
  Script("glade:EndTutorial()");  // no advisor: nothing happens
  island->FrameHooks().advisor = &advisor;
  Script("glade:EndTutorial()");
  EXPECT_EQ(advisor.calls, std::vector<std::string>{"EndTutorial"});
  advisor.calls.clear();
  island->OnMouseUp(0, math::Vec2(0.5f, 0.5f));
  EXPECT_TRUE(advisor.calls.empty()) << "a release ends nothing while the advisor does not hold the island";
  advisor.blocking = true;
  island->OnMouseUp(0, math::Vec2(0.5f, 0.5f));
  EXPECT_EQ(advisor.calls, std::vector<std::string>{"EndTutorial"});
  island->FrameHooks().advisor = nullptr;
}

}  // namespace

namespace {

class AimingAdvisor : public RecordingAdvisor {
 public:
  void UpdateWorldPointers() override { calls.push_back("AimWorld"); }
  void RenderWorldPointers() override { calls.push_back("DrawWorld"); }
  void OnScreenChanged() override { calls.push_back("AimWidgets"); }
};

// The island's draw re-aims the world arrows before drawing them; its interface pass re-aims
// the arrows at widgets once the display has been laid out and drawn.
TEST_F(IslandAdvisorHooksTest, DrawingReaimsTheAdvisorsArrows) {
  AimingAdvisor aiming;
  island->FrameHooks().advisor = &aiming;
  island->Render();
  EXPECT_EQ(aiming.calls, (std::vector<std::string>{"AimWorld", "DrawWorld"}));
  aiming.calls.clear();
  island->RenderInterface();
  EXPECT_EQ(aiming.calls, std::vector<std::string>{"AimWidgets"});
  island->FrameHooks().advisor = nullptr;
  island->Render();  // no advisor: nothing to aim
  island->RenderInterface();
}

}  // namespace
