// Background-editor tests: a scene on a 1024 by 768 recording Graphics in a temporary folder,
// the editor installed as the game installs it, writing below "dev/", and a file dialog that
// answers what the test says at the editor's next update.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/scenes/bg_scene.h"
#include "engine/anim/scenes/scene_links.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/core/services/input/input.h"
#include "engine/ui/manager/ui_manager.h"
#include "tests/engine/anim/scenes/scene_fixture.h"
#include "tools/editors/bg_scene_editor.h"
#include "tools/editors/editor_frame.h"
#include "tools/editors/editor_keys.h"
#include "tools/editors/editor_setup.h"

namespace editor_test {

using background::BGScene;

class AnsweringDialog : public editor::PendingDialog {
 public:
  explicit AnsweringDialog(std::string answer) : answer_(std::move(answer)) {}
  bool IsOpen() const override { return false; }
  std::string Result() const override { return answer_; }
  void Draw() const override {}

 private:
  std::string answer_;
};

class EditorTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    input::KeyboardManager::Instance().Reset();
    for (const char* image : {"a.png", "b.png", "decals/palm.png", "backgrounds/sky.png"})
      gfx().AddImageFile(image, 64, 64);
    for (const char* ui : {"ui/editor_panel.ui", "ui/editor_selection.ui"}) CopySample(ui);
    mountedBefore_ = vfs::FileSystem::Instance().MountedFolders().size();
    editor::InstallBackgroundEditor((dir() / "dev").string());
    editor::Settings().openDialog = [this](const FileDialogRequest& request) {
      asked.push_back(request);
      return std::make_unique<AnsweringDialog>(answer);
    };
  }
  void TearDown() override {
    scenes_.clear();
    // Folders a case mounted (the developer folder the switch turns on, a saved copy) lie in
    // its own folder, which goes next; a later case of the same name would find them again.
    vfs::FileSystem& files = vfs::FileSystem::Instance();
    while (files.MountedFolders().size() > mountedBefore_)
      if (!files.UnmountFolder(files.MountedFolders().back())) break;
    editor::Settings() = editor::EditorSettings();
    if (ui::UIManager* manager = ui::UIManager::Existing()) manager->Clear();
    input::KeyboardManager::Instance().Reset();
    SceneTest::TearDown();
  }

  void CopySample(const std::string& name) {
    std::ifstream in(std::string(VELANDRA_SOURCE_DIR) + "/content/game/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    WriteFile(name, text.str());
  }

  // A scene of a 4 by 3 grid of "a.png" tiles (each a quarter by a third of the screen),
  // loaded from "scenes/<name>.lua", with its editor open.
  BGScene& OpenScene(const std::string& name = "one") {
    WriteFile("scenes/" + name + ".lua",
              "BGScene = { Info = { Width = 4, Height = 3, TileSize = { 0.25, 0.3333 } }, BackgroundTiles = {\n"
              "{ Img = 'a.png', x = 0, y = 0 }, { Img = 'a.png', x = 1, y = 0 }, { Img = 'a.png', x = 2, y = 0 },\n"
              "{ Img = 'a.png', x = 3, y = 0 }, { Img = 'a.png', x = 0, y = 1 }, { Img = 'a.png', x = 1, y = 1 },\n"
              "{ Img = 'a.png', x = 2, y = 1 }, { Img = 'a.png', x = 3, y = 1 }, { Img = 'a.png', x = 0, y = 2 },\n"
              "{ Img = 'a.png', x = 1, y = 2 }, { Img = 'a.png', x = 2, y = 2 }, { Img = 'a.png', x = 3, y = 2 } } }\n");
    scenes_.push_back(std::make_unique<BGScene>());
    BGScene& scene = *scenes_.back();
    EXPECT_TRUE(scene.Load("scenes/" + name + ".lua")) << log().All();
    Key(scene, editor::FunctionKey(2));
    EXPECT_NE(scene.Editor, nullptr);
    return scene;
  }
  static background::BackgroundEditor& EditorOf(BGScene& scene) {
    return *static_cast<background::BackgroundEditor*>(scene.Editor.get());
  }
  template <typename BrushT>
  static BrushT* BrushOf(BGScene& scene) {
    return dynamic_cast<BrushT*>(EditorOf(scene).CurrentBrush());
  }

  static void Key(BGScene& scene, int code) {
    input::KeyInfo key;
    key.code = code;
    key.down = true;
    scene.OnKey(key);
  }
  static void KeyWithCtrl(BGScene& scene, int code) {
    input::KeyboardManager::Instance().OnKeyDown(input::key::Control);
    Key(scene, code);
    input::KeyboardManager::Instance().OnKeyUp(input::key::Control);
  }
  static void Held(BGScene& scene, int code) {
    input::KeyInfo key;
    key.code = code;
    key.down = true;
    scene.OnKeyHeld(key);
  }
  static void MoveTo(BGScene& scene, const math::Vec2& p) { scene.OnMouseMove(p, p); }
  static void Click(BGScene& scene, const math::Vec2& p, int button = 0) {
    MoveTo(scene, p);
    scene.OnButtonDown(button, p);
    scene.OnButtonUp(button, p);
  }

  std::vector<FileDialogRequest> asked;
  std::string answer;

 private:
  std::vector<std::unique_ptr<BGScene>> scenes_;
  size_t mountedBefore_ = 0;
};

}  // namespace editor_test
