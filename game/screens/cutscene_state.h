// The story screen: the game's cut scene of "info/cutscene.lua" played page by page, the page
// controls run by its scripts, and F8 rereading the story for whoever writes it.
#pragma once

#include <memory>
#include <string>

#include "engine/gameflow/cutscene.h"
#include "engine/gameflow/ui_state.h"

struct lua_State;

class VDACutSceneState : public gameflow::UIState {
 public:
  static constexpr const char* kStoryFile = "info/cutscene.lua";
  static constexpr int kReloadKey = 119;  // F8

  VDACutSceneState(gameflow::ScreenCamera* camera, const std::string& panelFile, const std::string& enterScript,
                   const std::string& exitScript);
  ~VDACutSceneState() override;

  bool Enter() override;
  bool Exit() override;
  bool Update(float dt) override;
  bool Render() override;

  void OnKeyDown(const input::KeyInfo& key) override;
  void OnKeyHeld(const input::KeyInfo& /*key*/) override {}
  void OnButtonDown(const input::MouseButton& button, const math::Vec2& point) override;
  void OnButtonUp(const input::MouseButton& /*button*/, const math::Vec2& /*point*/) override {}
  void OnMove(const math::Vec2& from, const math::Vec2& to) override;
  void OnWheel(int direction, const math::Vec2& point) override;

  // A fresh story player from the file, at its first page.
  void ReloadStory();

  // What the scripts call; each does nothing (false) without a story player.
  void Reset();
  void SetStartPage(const std::string& page) { startPage_ = page; }
  bool SetPage(const std::string& page);
  bool NextPage();
  bool PrevPage();
  void EndScene();

  gameflow::Cutscene* Story() const { return story_.get(); }
  const std::string& StartPage() const { return startPage_; }

 private:
  std::unique_ptr<gameflow::Cutscene> story_;
  std::string startPage_;
};

// The script class "VDACutSceneState" and the globals "GetCutSceneState" and
// "GetBGEditorFromCutScene".
void RegisterCutSceneState(lua_State* L);
