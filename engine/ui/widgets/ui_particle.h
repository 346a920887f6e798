// ui::UIPart2DWidget: a widget that shows one particle effect, lent by the particle cache, emitting
// at random points of its rectangle and drawn in the normal or the overlay pass.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/ui/widgets/ui_widget.h"

namespace part2d {
class Part2D;
}

namespace ui {

class UIPart2DWidget : public UIWidget {
 public:
  UIPart2DWidget(UIWidget* parent, const std::string& name);
  ~UIPart2DWidget() override;

  bool Load(const luakit::Object& table) override;
  bool Tick(float dt) override;
  bool Render(bool force) override;
  void RenderOverlay() override;
  std::unique_ptr<UIWidget> Clone() override;
  bool SaveSpecific(WriteLua& writer) override;

  // Swaps the effect: the old one goes back to the cache with its particles cleared. The path that
  // is already shown is refused with a warning; the empty path leaves the widget without one.
  void SetPartFile(const std::string& path);
  // Writes the effect as a particle file; false without one or when the file cannot be written.
  bool SavePartFile(const std::string& path);
  bool IsPaused() const { return paused_; }
  void SetPaused(bool paused) { paused_ = paused; }
  bool GetForceOnTop() const { return forceOnTop_; }
  void SetForceOnTop(bool onTop) { forceOnTop_ = onTop; }
  // Null while the widget has no effect (none set, or its file did not load).
  part2d::Part2D* GetPartsys() const { return system_.get(); }
  const std::string& GetPartFile() const { return partFile_; }
  // count particles in the first group, each at a random point of the rectangle.
  void TriggerParticles(int32_t count);
  void ClearParticles();

 private:
  struct ReturnToCache {
    void operator()(part2d::Part2D* system) const;
  };

  math::Vec2 RandomPoint() const;
  void Emit(float dt);
  void DrawSystem();

  std::unique_ptr<part2d::Part2D, ReturnToCache> system_;
  // Kept apart from the effect, so that a panel naming a file that is missing saves it back.
  std::string partFile_;
  bool paused_ = false;
  bool forceOnTop_ = false;
};

}  // namespace ui
