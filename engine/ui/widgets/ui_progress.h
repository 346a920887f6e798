// ui::UIProgress: a bar showing a value in 0..1: an empty image over the whole widget and a full
// image over it, clipped, faded or both in proportion to the value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/ui/widgets/ui_widget.h"

namespace ui {

class UIProgress : public UIWidget {
 public:
  static constexpr int32_t kFullImage = 3;
  static constexpr int32_t kEmptyImage = 4;

  enum ProgressType : int32_t {
    kHorz = 0,
    kVert = 1,
    kFade = 2,
    kFadeHorz = 3,
    kFadeVert = 4,
  };

  UIProgress(UIWidget* parent, const std::string& name);

  // "horz" for a number that names no kind.
  static const char* ProgressTypeName(int32_t number);
  // Any letter case; 0 for a name that names no kind.
  static int32_t ProgressTypeFromName(const std::string& name);

  bool Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) override;
  bool Load(const luakit::Object& table) override;
  bool SaveSpecific(WriteLua& writer) override;
  bool Tick(float dt) override;
  bool Render(bool force) override;
  void SetColor(float r, float g, float b, float a) override;
  std::unique_ptr<UIWidget> Clone() override;

  // Clamped to 0..1; NaN gives 0.
  void SetProgress(float value);
  float GetProgress() const { return progress; }
  void SetEmptyImage(const std::string& file) { SetSkinImage(kEmptyImage, file); }
  void SetFullImage(const std::string& file) { SetSkinImage(kFullImage, file); }

  int32_t progressType = kHorz;
  float progress = 0.0f;
  bool flipped = false;
  bool flipFade = false;
  uint32_t fullColour = 0xFFFFFFFFu;
  uint32_t emptyColour = 0xFFFFFFFFu;
};

}  // namespace ui
