// ui::UIBipedWidget: a widget that plays one bone animation inside its rectangle, at a fixed scale
// or fitted to it, standing on the bottom edge or centred.
#pragma once

#include <memory>
#include <string>

#include "engine/anim/bones/biped_instance.h"
#include "engine/core/base/math/math_vector.h"
#include "engine/ui/widgets/ui_widget.h"

namespace ui {

class UIBipedWidget : public UIWidget {
 public:
  UIBipedWidget(UIWidget* parent, const std::string& name);
  ~UIBipedWidget() override;

  bool Load(const luakit::Object& table) override;
  bool Tick(float dt) override;
  bool Render(bool force) override;
  std::unique_ptr<UIWidget> Clone() override;
  bool SaveSpecific(WriteLua& writer) override;

  // Plays the named animation of the library unless it already plays; the empty name does nothing.
  // A name the library lacks is kept (and saved), logged once, and draws nothing.
  void StartAnimation(const std::string& name);

  const math::Vec2& GetBipedOffset() const { return offset_; }
  // Subtracted from the figure's position: a positive offset moves it left and up.
  void SetBipedOffset(const math::Vec2& offset) { offset_ = offset; }
  float GetBipedScale() const { return scale_; }
  // Above 0 the figure's scale; 0 or less fits the figure into the rectangle.
  void SetBipedScale(float scale) {
    scale_ = scale;
    layoutDirty_ = true;
  }
  bool GetIsCentered() const { return centred_; }
  void SetIsCentered(bool centred) {
    centred_ = centred;
    layoutDirty_ = true;
  }
  bool GetBipedHidden() const { return hidden_; }
  void SetBipedHidden(bool hidden) { hidden_ = hidden; }
  bool GetBipedPaused() const { return paused_; }
  void SetBipedPaused(bool paused) { paused_ = paused; }

  const bones::BipedInstance& GetBiped() const { return biped_; }
  bool IsLayoutDirty() const { return layoutDirty_; }

 private:
  // The figure's extent at its current scale in screen fractions; zero on an axis it has none.
  math::Vec2 MeasureExtent() const;
  void Layout();

  bones::BipedInstance biped_;
  math::Vec2 offset_{0.0f, 0.0f};
  float scale_ = 1.0f;
  bool centred_ = false;
  bool hidden_ = false;
  bool paused_ = false;
  // The widget's position and size at the last layout.
  math::Vec2 laidOutPosition_{0.0f, 0.0f};
  math::Vec2 laidOutSize_{0.0f, 0.0f};
  bool layoutDirty_ = true;
};

}  // namespace ui
