// The screens' tests: the game-flow fixture (scratch game folder, recording renderer, console,
// clean UI manager, flow manager) with the game's script registration, a profile store with one
// profile, and a counting island the game state makes on request.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/app/profile/game_rms.h"
#include "game/economy/level_data.h"
#include "game/screens/game_script.h"
#include "game/screens/game_state.h"
#include "game/screens/help.h"
#include "game/screens/hud.h"
#include "lua.hpp"
#include "tests/engine/gameflow/flow_fixture.h"
#include "tests/game/screens/empty_island_source.h"

namespace screens_test {

// Everything the state asks of its island, counted by name; each island has its own number.
class CountingIsland : public IslandView, public EmptyIslandSource {
 public:
  explicit CountingIsland(std::vector<std::string>* journal, int number) : journal_(journal), number_(number) {}
  ~CountingIsland() override { Note("deleted"); }
  bool held_ = false;

  void CreateHud() override { Note("CreateHud"); }
  void DestroyHud() override { Note("DestroyHud"); }
  bool Load(const std::string& name) override {
    Note("Load " + name);
    return true;
  }
  void Update(float) override {
    Note("Update");
    if (!onUpdate.empty()) {
      const std::string script = onUpdate;
      onUpdate.clear();
      console::Console::Active()->Do(script);
    }
  }
  // Only its changes are noted: the state hands it on every frame.
  void SetHeld(bool held) override {
    if (held != held_) Note(held ? "Held" : "Let go");
    held_ = held;
  }
  // The state's own drawing and the scenery are not what these tests count.
  void UpdateBackground(float) override {}
  void Render() override {}
  void RenderInterface() override {}
  bool IsEditorOpen() const override { return false; }
  bool IsLevelEditorOpen() const override { return editorOpen; }
  void StartEditor() override { Note("StartEditor"); }
  bool IsBuildingEditorOpen() const override { return buildingEditorOpen; }
  void StartBuildingEditor() override { Note("StartBuildingEditor"); }
  void OnKeyDown(int32_t key) override { Note("KeyDown " + std::to_string(key)); }
  void OnKeyHeld(int32_t) override {}
  void OnMouseDown(int32_t, const math::Vec2&) override { Note("MouseDown"); }
  void OnMouseUp(int32_t, const math::Vec2&) override { Note("MouseUp"); }
  void OnMouseHeld(int32_t, const math::Vec2&) override { Note("MouseHeld"); }
  void OnMouseMove(const math::Vec2&, const math::Vec2&) override { Note("MouseMove"); }
  void OnMouseWheel(int32_t, const math::Vec2&) override { Note("Wheel"); }
  void OnMouseEnter() override {}
  void OnMouseLeave() override {}
  void ResetMouseState() override { Note("ResetMouseState"); }
  bool IsPointerOverHud(const math::Vec2& point) const override { return point.y >= hudFrom; }
  void AddVisiblePanel(const std::string& name, const std::string&, bool) override { Note("AddVisiblePanel " + name); }
  void RemoveVisiblePanel(const std::string& name) override { Note("RemoveVisiblePanel " + name); }
  void ClearVisiblePanels(bool run) override { Note(std::string("ClearVisiblePanels ") + (run ? "run" : "quiet")); }
  background::BGScene* GetBGScene() override { return nullptr; }
  void PushScriptObject(lua_State* L) override { lua_pushnil(L); }
  void PushGoals(lua_State* L) override { lua_pushnil(L); }

  const VDA_LEVEL_DATA* LevelRecord() const override { return level; }
  int32_t DayCount() const override { return days; }
  int32_t PollutionFigure() const override { return pollution; }
  int32_t LodgingCapacity() const override { return capacity; }
  int32_t Population() const override { return population; }
  float TimeOfDay() const override { return timeOfDay; }
  void ClearBrush() override { Note("ClearBrush"); }

  const VDA_LEVEL_DATA* level = nullptr;
  int32_t days = 0, pollution = 0, capacity = 0, population = 0;
  float timeOfDay = 0.0f;
  bool editorOpen = false;
  bool buildingEditorOpen = false;
  // The island's own HUD takes the points at or below this height (its build options, say).
  float hudFrom = 2.0f;
  // Run once by the next update, as a click or a popup's script would run inside the island's frame.
  std::string onUpdate;

 private:
  void Note(const std::string& what) { journal_->push_back("#" + std::to_string(number_) + " " + what); }
  std::vector<std::string>* journal_;
  int number_;
};

class ScreensTest : public gameflow_test::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    RegisterGameScript(console->GetState()->GetCState());
    store_ = std::make_unique<GameRMS>("profiles.rms");
    store_->Load();
    store_->AddProfile("Ann", "english", "Harbour");
    store_->SetProfile(0);
    GameRMS::SetScriptInstance(store_.get());
  }
  void TearDown() override {
    DestroyHelp();
    GameRMS::SetScriptInstance(nullptr);
    store_.reset();
    FlowTest::TearDown();
  }
  // Adds "game" with a factory of counting islands; islands made so far are in `islands`.
  VDAGameState* AddGame() {
    auto state = std::make_unique<VDAGameState>(&camera, [this] {
      auto island = std::make_unique<CountingIsland>(&journal, static_cast<int>(islands.size()) + 1);
      islands.push_back(island.get());
      return island;
    });
    return static_cast<VDAGameState*>(flow->AddState("game", std::move(state)));
  }
  void Go(const std::string& name) {
    flow->GoState(name, 0.0f);
    flow->Update(0.01f);
  }
  // The journal's entries since the last call.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(journal);
    return out;
  }
  GameRMS& Store() { return *store_; }

  gameflow::GraphicsCamera camera;
  std::vector<CountingIsland*> islands;

 private:
  std::unique_ptr<GameRMS> store_;
};

}  // namespace screens_test
