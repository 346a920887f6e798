// ui::UIPart2DWidget: the particle widget.
#include "engine/ui/widgets/ui_particle.h"

#include <algorithm>

#include "engine/anim/particles/part2d.h"
#include "engine/anim/particles/part2d_cache.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/util/random.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"
#include "engine/ui/manager/ui_manager.h"

namespace ui {

// Runs one cached particle effect inside a widget's rectangle. SetPartFile borrows the effect from
// the cache, and the smart pointer's deleter hands it back on a swap or on destruction. Tick
// places the effect, emits what is due and then advances it, while drawing happens in either
// Render or RenderOverlay, chosen by forceOnTop_. A widget without an effect stays usable, because
// each use of the pointer is guarded.
void UIPart2DWidget::ReturnToCache::operator()(part2d::Part2D* system) const {
  part2d::Part2DCache::GetInstance().ReleaseSystem(system);
}

UIPart2DWidget::UIPart2DWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name) {
  type = kTypePart2D;
}

UIPart2DWidget::~UIPart2DWidget() = default;

UIPart2DWidget* UIWidget::GetPartWidgetByName(std::string_view name) {
  // The cast gives null both when the lookup finds nothing and when the widget found is of another
  // class.
  return dynamic_cast<UIPart2DWidget*>(GetWidgetOfType(name, kTypePart2D));
}

bool UIPart2DWidget::Load(const luakit::Object& table) {
  UIWidget::Load(table);
  const std::string path = script::GetString(table, "Partsys", "");
  forceOnTop_ = script::GetBool(table, "ForceOnTop", false);
  SetPartFile(path);
  return true;
}

void UIPart2DWidget::SetPartFile(const std::string& path) {
  // Compares with the loaded effect, not with partFile_, so a path whose file was missing earlier
  // can be tried again.
  if (system_ && system_->GetName() == path) {
    LOG_WARNING("Trying to re-set the file. Reset instead?");
    return;
  }
  // The old effect goes back before the new path is checked, so a missing file leaves the widget
  // empty rather than showing the previous effect.
  system_.reset();
  partFile_ = path;
  if (path.empty()) return;
  // The cache would report a missing file three times over (script, system, cache).
  if (!vfs::FileSystem::Instance().FileExists(path)) {
    LOG_WARNING("Particle widget " << GetName() << ": particle file " << path << " not found");
    return;
  }
  system_.reset(part2d::Part2DCache::GetInstance().GetSystem(path));
}

bool UIPart2DWidget::SavePartFile(const std::string& path) { return system_ && system_->Save(path); }

math::Vec2 UIPart2DWidget::RandomPoint() const {
  return num::Random::Instance().Vec2(GetPosition(), GetPosition() + GetSize());
}

void UIPart2DWidget::TriggerParticles(int32_t count) {
  if (!system_) return;
  // Nothing frees a particle meanwhile: once the group is full, the rest of the count is moot.
  for (int32_t i = 0; i < count; ++i)
    if (!system_->EmitFirstGroup(RandomPoint())) break;
}

void UIPart2DWidget::ClearParticles() {
  if (system_) system_->ClearAllParticles();
}

void UIPart2DWidget::Emit(float dt) {
  for (const std::unique_ptr<part2d::PartGroup>& group : system_->Groups()) {
    // A group cannot hold more than its capacity, so more emissions in one tick only spin: a
    // tiny rate (or a long frame) drops the time past that many instead.
    const int32_t most = group->GetMaxC();
    int32_t emitted = 0;
    // Only the first call passes the frame time; the later ones pass 0 to draw down what is
    // already due without counting dt twice. With a capacity of 100 and 250 due, 100 are emitted
    // and the next due one clears the accumulator.
    for (bool due = group->Generate(dt); due; due = group->Generate(0.0f)) {
      if (emitted >= most) {
        group->SetAccumulator(0.0f);
        break;
      }
      group->Emit(RandomPoint());
      ++emitted;
    }
  }
}

bool UIPart2DWidget::Tick(float dt) {
  UIWidget::Tick(dt);
  if (system_ && !paused_) {
    system_->SetPosition(GetPosition());
    Emit(dt);
  }
  // Runs while paused too: pausing stops emission and repositioning, but living particles still
  // play out.
  if (system_) system_->Update(dt);
  return true;
}

void UIPart2DWidget::DrawSystem() {
  // The manager's switch stops only the drawing; Tick keeps simulating.
  if (system_ && GetUIMan().renderParticleWidgets != 0)
    system_->Render(math::Vec2(0.0f, 0.0f), 1.0f, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
}

bool UIPart2DWidget::Render(bool) {
  if (!visible || !active) return false;
  // Drawn before the children, so they appear over the effect. An effect forced on top is left to
  // RenderOverlay, so it is not drawn twice.
  if (!forceOnTop_) DrawSystem();
  ++GetUIMan().widgetsDrawn;
  for (size_t i = 0; i < ChildCount(); ++i) ChildAt(i)->Render(false);
  return true;
}

void UIPart2DWidget::RenderOverlay() {
  if (!forceOnTop_ || !visible || !active) return;
  DrawSystem();
  UIWidget::RenderOverlay();
}

std::unique_ptr<UIWidget> UIPart2DWidget::Clone() {
  auto copy = std::make_unique<UIPart2DWidget>(GetParent(), NextCloneName());
  CopyTo(*copy);
  return copy;
}

bool UIPart2DWidget::SaveSpecific(WriteLua& w) {
  if (partFile_.empty()) return true;
  w.WriteString("Partsys", partFile_);
  w.WriteInt("ForceOnTop", forceOnTop_ ? 1 : 0);
  return true;
}

}  // namespace ui
