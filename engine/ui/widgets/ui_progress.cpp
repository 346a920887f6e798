// ui::UIProgress: the bar's panel keys, its clipped and faded drawing.
#include "engine/ui/widgets/ui_progress.h"

#include "engine/core/base/text/text_util.h"
#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/control_keys.h"
#include "platform/lua/script_kit.h"

namespace ui {
namespace {

// Shows a value as a full image laid over an empty one. Load picks the kind of bar, the images and
// the flip switches; Render then turns the value into a clip rectangle, a reduced alpha or both.
// The kinds are plain numbers shared by this name table, the enum and the switch in Render, so the
// names must stay in enum order and the count must match them.
const char* const kTypeNames[] = {"horz", "vert", "fade", "fade_horz", "fade_vert"};
constexpr int32_t kTypeNameCount = 5;

}  // namespace

UIProgress::UIProgress(UIWidget* parent, const std::string& name) : UIWidget(parent, name) { type = kTypeProgress; }

const char* UIProgress::ProgressTypeName(int32_t number) {
  return number >= 0 && number < kTypeNameCount ? kTypeNames[number] : kTypeNames[kHorz];
}

int32_t UIProgress::ProgressTypeFromName(const std::string& name) {
  for (int32_t i = 0; i < kTypeNameCount; ++i)
    if (EqualsIgnoreCase(name, kTypeNames[i])) return i;
  return kHorz;
}

bool UIProgress::Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) {
  UIWidget::Create(name, position, size);
  return true;
}

void UIProgress::SetProgress(float value) { progress = ClampUnit(value); }

void UIProgress::SetColor(float r, float g, float b, float a) {
  UIWidget::SetColor(r, g, b, a);
  // Both layers take the new colour, so separate tints set earlier on the two fields are lost.
  fullColour = emptyColour = colour;
}

bool UIProgress::Load(const luakit::Object& table) {
  if (!UIWidget::Load(table)) return false;
  const std::string full = script::GetString(table, "ProgressFull", "");
  const std::string empty = script::GetString(table, "ProgressEmpty", "");
  fullColour = emptyColour = colour;
  if (!full.empty()) {
    images[kFullImage].Create(full, uv1, uv2, false);
    images[kFullImage].Animate(0.0f);
  }
  if (!empty.empty()) {
    images[kEmptyImage].Create(empty, uv1, uv2, false);
    images[kEmptyImage].Animate(0.0f);
  }
  SetProgress(script::GetFloat(table, "Progress", 0.0f));
  // ProgressType wins when present, and a name it does not know gives a horizontal bar. Without it
  // HorizProgress decides, so a panel with neither key gets a vertical bar.
  const std::string typeName = script::GetString(table, "ProgressType", "");
  if (!typeName.empty())
    progressType = ProgressTypeFromName(typeName);
  else
    progressType = ReadSwitch(table, "HorizProgress", false) ? kHorz : kVert;
  flipped = ReadSwitch(table, "Flipped", false);
  // Falls back to the Flipped value just read, so this line must stay after that one.
  flipFade = ReadSwitch(table, "FlipFade", flipped);
  return true;
}

bool UIProgress::SaveSpecific(WriteLua& w) {
  if (images[kEmptyImage].HasImage()) w.WriteString("ProgressEmpty", images[kEmptyImage].fileName);
  if (images[kFullImage].HasImage()) w.WriteString("ProgressFull", images[kFullImage].fileName);
  w.WriteFloat("Progress", progress);
  // Only the plain horizontal kind writes 1 here; fade_horz writes 0 and is restored through
  // ProgressType, which Load reads first.
  w.WriteInt("HorizProgress", progressType == kHorz ? 1 : 0);
  w.WriteString("ProgressType", ProgressTypeName(progressType));
  w.WriteInt("Flipped", flipped ? 1 : 0);
  if (progressType >= kFade && progressType <= kFadeVert) w.WriteInt("FlipFade", flipFade ? 1 : 0);
  return true;
}

bool UIProgress::Tick(float dt) {
  images[kFullImage].Animate(dt);
  images[kEmptyImage].Animate(dt);
  UIWidget::Tick(dt);
  return true;
}

bool UIProgress::Render(bool force) {
  UIManager& manager = GetUIMan();
  if (!force && (!visible || manager.GetDragTarget() == this)) return false;
  const math::Vec2& pos = GetPosition();
  const math::Vec2& size = GetSize();
  // For a bar 200 wide at progress 0.25, the horizontal clip ends 50 from the left edge, or 150
  // when flipped. Flipping changes the share, not the edge that moves: the right one for
  // horizontal kinds, the top one for vertical kinds.
  const float d = flipped ? 1.0f - progress : progress;
  math::Vec2 clipMin = pos;
  math::Vec2 clipMax(pos.x + size.x, pos.y + size.y);
  switch (progressType) {
    case kHorz:
    case kFadeHorz: clipMax.x = pos.x + d * size.x; break;
    case kVert:
    case kFadeVert: clipMin.y = pos.y + d * size.y; break;
    default: break;
  }
  uint32_t tint = fullColour;
  // The range test relies on the three fade kinds being consecutive in the enum.
  if (progressType >= kFade && progressType <= kFadeVert) {
    // Clamped again: the field is public, and a stray value must not reach the conversion.
    const float f = ClampUnit(flipFade ? 1.0f - progress : progress);
    // Scales only the top byte, the alpha: 0xFF at f = 0.5 becomes 127 after truncation. With f in
    // 0..1 the result fits in 8 bits, so the shift below loses nothing.
    const uint32_t alpha = static_cast<uint32_t>(static_cast<float>(fullColour >> 24) * f);
    tint = (fullColour & 0x00FFFFFFu) | (alpha << 24);
  }
  // The empty image goes first because the full one must cover it.
  UISprite& empty = images[kEmptyImage];
  empty.SetRect(pos, size, rotation, scale, emptyColour);
  empty.Render();
  UISprite& full = images[kFullImage];
  full.SetRect(pos, size, rotation, scale, tint);
  if (progressType == kFade) {
    full.Render();
  } else if (clipMin.x < clipMax.x && clipMin.y < clipMax.y) {
    full.RenderClipped(clipMin, clipMax);
  }
  text.Draw();
  for (size_t i = 0; i < ChildCount(); ++i)
    if (UIWidget* child = ChildAt(i)) child->Render(false);
  ++manager.widgetsDrawn;
  return true;
}

std::unique_ptr<UIWidget> UIProgress::Clone() {
  auto copy = std::make_unique<UIProgress>(GetParent(), NextCloneName());
  CopyTo(*copy);
  // The bar's own fields are copied one by one, so a field added to the class needs a line here
  // too.
  copy->progressType = progressType;
  copy->progress = progress;
  copy->fullColour = fullColour;
  copy->emptyColour = emptyColour;
  copy->flipped = flipped;
  copy->flipFade = flipFade;
  return copy;
}

}  // namespace ui
