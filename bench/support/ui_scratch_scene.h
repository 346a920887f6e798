// Bench helper: a scratch game folder made current for the bench's life, a Graphics that only
// counts, and a fixed-metrics "SmallFont" as the default font with input off; everything is put
// back when it goes. Benches write their panels and tables into the folder.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/support/counting_graphics.h"
#include "engine/render/font/font_manager.h"
#include "engine/ui/manager/ui_manager.h"
#include "tests/support/fixed_font.h"

namespace bench_support {

class UiScratchScene {
 public:
  // tag names the folder; advance and lineHeight are the font's, in pixels.
  explicit UiScratchScene(const std::string& tag, int32_t advance = 10, int32_t lineHeight = 20) {
    namespace fs = std::filesystem;
    old = fs::current_path();
    dir = fs::temp_directory_path() / ("velandra_" + tag + "_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir / "ui");
    fs::current_path(dir);
    font = new testing_support::FixedFont("SmallFont", advance, lineHeight);
    FontManager::Instance().Add("SmallFont", font);
    FontManager::Instance().SetDefaultFont(font);
    ui::GetUIMan().EnableInput(false);
  }
  ~UiScratchScene() {
    ui::GetUIMan().Clear();
    FontManager::Instance().SetDefaultFont(nullptr);
    FontManager::Instance().Clear();
    std::filesystem::current_path(old);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  UiScratchScene(const UiScratchScene&) = delete;
  UiScratchScene& operator=(const UiScratchScene&) = delete;

  CountingGraphics graphics;
  testing_support::FixedFont* font = nullptr;
  std::filesystem::path old, dir;
};

}  // namespace bench_support
