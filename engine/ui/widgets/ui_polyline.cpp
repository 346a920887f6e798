// ui::UIPolyLine: the points from the panel file and the axis-aligned bands between them.
#include "engine/ui/widgets/ui_polyline.h"

#include <cmath>

#include "engine/core/base/log/log.h"
#include "engine/render/graphics.h"
#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/sprites/image_loader.h"
#include "engine/ui/widgets/control_keys.h"
#include "platform/lua/script_kit.h"

namespace ui {
namespace {

// Draws a chain of axis-aligned bands by reusing one sprite for each pair of neighbouring points.
// Load fills the points, width, image and tint, and SaveSpecific writes them back under the same
// keys. Render adds the widget's position to the stored points every frame, so the chain moves
// with the widget. Sizes are fractions of the screen, and the default band is one pixel thick, or
// zero while the screen has no size.
math::Vec2 OnePixel() {
  const float w = ScreenWidthPixels(), h = ScreenHeightPixels();
  return math::Vec2(w > 0.0f ? 1.0f / w : 0.0f, h > 0.0f ? 1.0f / h : 0.0f);
}

}  // namespace

UIPolyLine::UIPolyLine(UIWidget* parent, const std::string& name) : UIWidget(parent, name), lineWidth(OnePixel()) {
  type = kTypePolyLine;
}

UIPolyLine::~UIPolyLine() = default;

bool UIPolyLine::Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) {
  UIWidget::Create(name, position, size);
  return true;
}

bool UIPolyLine::Load(const luakit::Object& table) {
  if (!UIWidget::Load(table)) return false;
  lineWidth = script::GetVec2(table, "LineWidth", OnePixel());
  const luakit::Object list = script::GetField(table, "Points");
  // A list with a single point is ignored, since a band needs two ends.
  if (list.IsTable() && list.GetLength() > 1) {
    const int count = list.GetLength();
    int skipped = 0;
    // Lua lists count from 1, so the last index is count itself.
    for (int i = 1; i <= count; ++i) {
      math::Vec2 p = script::ObjectToVec2(list.GetByIndex(i), math::Vec2(0.0f, 0.0f));
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        // A bad point is replaced rather than removed, so the points after it keep their places in
        // the chain.
        p = math::Vec2(0.0f, 0.0f);
        ++skipped;
      }
      // Tested against the whole vector, so points held before this load count towards the limit
      // too.
      if (points.size() >= kMaxPoints) {
        LOG_WARNING("UIPolyLine " << GetName() << ": points past " << kMaxPoints << " dropped");
        break;
      }
      points.push_back(p);
    }
    if (skipped) LOG_WARNING("UIPolyLine " << GetName() << ": " << skipped << " points that are not finite set to (0, 0)");
  }
  const std::string image = script::GetString(table, "SegmentImage", "");
  if (!image.empty()) segment.Load(image);
  segmentColour = script::GetVec4(table, "SegmentColor", math::Vec4(1.0f, 1.0f, 1.0f, 1.0f));
  segment.additive = ReadSwitch(table, "SegmentAdditive", false);
  segment.uvMin = math::Vec2(0.0f, 0.0f);
  segment.uvMax = math::Vec2(1.0f, 1.0f);
  return true;
}

bool UIPolyLine::SaveSpecific(WriteLua& w) {
  w.WriteVec2("LineWidth", lineWidth);
  if (!points.empty()) {
    w.BeginTable("Points");
    for (const math::Vec2& p : points)
      w.PrintIndented("{ %s, %s },", WriteLua::FormatNumber(p.x).c_str(), WriteLua::FormatNumber(p.y).c_str());
    w.EndTable(true);
  }
  if (segment.GetImage()) w.WriteString("SegmentImage", segment.fileName);
  w.WriteVec4("SegmentColor", segmentColour);
  w.WriteInt("SegmentAdditive", segment.additive ? 1 : 0);
  return true;
}

bool UIPolyLine::Tick(float dt) {
  UIWidget::Tick(dt);
  return true;
}

bool UIPolyLine::Render(bool force) {
  UIWidget::Render(force);
  if (!force && (!visible || GetUIMan().GetDragTarget() == this)) return false;
  segment.visible = true;
  const uint32_t colour = PackColor(segmentColour.x, segmentColour.y, segmentColour.z, segmentColour.w);
  for (uint32_t& c : segment.colours) c = colour;
  const math::Vec2& p = GetPosition();
  // Half the width goes on either side of the line and also beyond both ends, so two bands meeting
  // at a right angle overlap and leave no notch in the corner.
  const math::Vec2 h = lineWidth * 0.5f;
  // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an empty
  // vector.
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const math::Vec2 s = p + points[i];
    const math::Vec2 e = p + points[i + 1];
    // The four cases differ only in which end supplies the smaller corner, which SetCorners gets
    // first. With s = (0.5, 0.6), e = (0.5, 0.2) and h = (0.002, 0.001), the corners are (0.498,
    // 0.199) and (0.502, 0.601). Exact comparison works here because equal stored coordinates stay
    // equal after the same position is added.
    if (s.x == e.x && s.y > e.y) {
      segment.SetCorners(math::Vec2(e.x - h.x, e.y - h.y), math::Vec2(s.x + h.x, s.y + h.y));
    } else if (s.y == e.y && s.x < e.x) {
      segment.SetCorners(math::Vec2(s.x - h.x, s.y - h.y), math::Vec2(e.x + h.x, e.y + h.y));
    } else if (s.x == e.x && s.y < e.y) {
      segment.SetCorners(math::Vec2(s.x - h.x, s.y - h.y), math::Vec2(e.x + h.x, e.y + h.y));
    } else if (s.y == e.y && s.x > e.x) {
      segment.SetCorners(math::Vec2(e.x - h.x, e.y - h.y), math::Vec2(s.x + h.x, s.y + h.y));
    } else {
      continue;
    }
    segment.Render();
  }
  return true;
}

}  // namespace ui
