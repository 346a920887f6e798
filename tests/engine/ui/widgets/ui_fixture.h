// The widget and UI manager tests' fixture: a scratch game folder for panel files, an 800x600
// recording renderer, a fixed-metric "SmallFont", a console whose state runs the event scripts
// (with the UI's script classes), a sound recorder, and a clean UI manager.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/services/console/console.h"
#include "engine/core/services/input/input.h"
#include "engine/render/font/font_manager.h"
#include "engine/ui/manager/ui_lua.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_widget.h"
#include "platform/lua/script_kit.h"
#include "tests/support/fixed_font.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_graphics.h"
#include "tests/support/sound_recorder.h"

namespace ui_test {

class UITest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    // Suites share test names and ctest runs them side by side: the folder names both and the process.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::path(::testing::TempDir()) / ("ui_" + std::string(info->test_suite_name()) + "_" +
                                                          info->name() + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "scripts");
    std::filesystem::create_directories(dir_ / "ui");
    std::filesystem::current_path(dir_);
    input::KeyboardManager::Instance().Reset();
    input::MouseManager::Instance().Reset();
    font = new testing_support::FixedFont("SmallFont");
    FontManager::Instance().Add("SmallFont", font);
    FontManager::Instance().SetDefaultFont(font);
    console = std::make_unique<console::Console>();
    WriteFile("scripts/console.lua", "Console = {}\n");
    console->LoadSettings("scripts/console.lua");
    console->echo = false;
    RegisterScripts(console->GetState());
    log.emplace();
    ui::UIManager& m = ui::GetUIMan();
    m.Clear();
    m.shown = true;
    m.EnableInput(true);
    m.SetAudio(&sound);
    m.pointer = math::Vec2(0.0f, 0.0f);
    baseline = ui::LiveWidgetCount();
  }
  void TearDown() override {
    ui::UIManager& m = ui::GetUIMan();
    m.Clear();
    m.ClearEditWidget();
    m.SetAudio(nullptr);
    m.shown = true;
    EXPECT_EQ(ui::LiveWidgetCount(), baseline) << "widgets left alive after Clear";
    log.reset();
    console.reset();
    FontManager::Instance().SetDefaultFont(nullptr);
    FontManager::Instance().Clear();
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // The script classes the tests' scripts use.
  virtual void RegisterScripts(luakit::State* state) { ui::RegisterUIManager(state); }
  void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string ReadFile(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Writes "ui/<file>" with the text and loads it.
  ui::UIWidget* Panel(const std::string& file, const std::string& text) {
    WriteFile("ui/" + file, text);
    return ui::GetUIMan().AddPanel("ui/" + file);
  }
  void Run(const std::string& script) { console->Do(script); }
  double Number(const char* name) { return console->GetState()->GetGlobal(name).GetNumber(); }
  std::string String(const char* name) { return console->GetState()->GetGlobal(name).GetString(); }
  bool IsNil(const char* name) { return console->GetState()->GetGlobal(name).IsNil(); }

  // A plain widget with a name, box and (optionally) parent, linked.
  static ui::UIWidget* Add(ui::UIWidget* parent, const std::string& name, const math::Vec2& pos,
                           const math::Vec2& size) {
    auto w = std::make_unique<ui::UIWidget>(parent, name);
    w->Create(name, pos, size);
    ui::UIWidget* raw = w.get();
    if (parent) {
      EXPECT_TRUE(parent->AddChild(std::move(w)));
    } else {
      EXPECT_TRUE(ui::GetUIMan().AddPanelToList(std::move(w)));
    }
    return raw;
  }

  testing_support::RecordingGraphics graphics{800, 600};
  testing_support::FixedFont* font = nullptr;
  testing_support::SoundRecorder sound;
  std::unique_ptr<console::Console> console;
  std::optional<testing_support::LogCapture> log;
  size_t baseline = 0;

 private:
  std::filesystem::path old_, dir_;
};

}  // namespace ui_test
