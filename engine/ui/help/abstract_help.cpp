// well::AbstractHelp: opening, closing, placement and the flying corner markers.
#include "engine/ui/help/abstract_help.h"

#include <algorithm>

#include "engine/core/base/timer/frame_timer.h"
#include "engine/ui/manager/ui_manager.h"

namespace well {
namespace {

// The gap between the popup and the rectangle it points at.
constexpr float kGap = 0.05f;
// How far the markers start from their places, and how much larger.
constexpr float kFlyDistance = 0.3f;
// Added on top of the normal size: the factor is 4 * g + 1, so markers shrink from five times
// their size to once.
constexpr float kFlyGrowth = 4.0f;

double Now() { return util::FrameTimer::Instance().totalTime; }

}  // namespace

AbstractHelp::AbstractHelp(float leftIn, float topIn, const math::Vec2& rightBottom)
    : right(rightBottom.x), bottom(rightBottom.y), left(leftIn), top(topIn) {}

AbstractHelp::~AbstractHelp() = default;

void AbstractHelp::PlaySound(const std::string& name) {
  if (ui::UIManager* manager = ui::UIManager::Existing()) manager->PlaySound(name);
}

void AbstractHelp::Open(const math::Vec2& a, const math::Vec2& b, const std::string& key) {
  if (state != kOpen) {
    state = kOpening;
    RestartTimer();
  }
  // Sorting each axis lets the marker positions and Place rely on rectMin being the upper left
  // corner.
  rectMin = math::Vec2(std::min(a.x, b.x), std::min(a.y, b.y));
  rectMax = math::Vec2(std::max(a.x, b.x), std::max(a.y, b.y));
  textKey = key;
  // The top-left marker's size places all four. With the offset at 0.5 each is centred on its
  // corner: for a width of 0.04 and a left edge at 0.3, both left markers start at 0.28.
  const math::Vec2 size = markerSizes[kTopLeft];
  const math::Vec2 s = size * markerOffset;
  markerPositions[kTopLeft] = rectMin - s;
  markerPositions[kBottomLeft] = math::Vec2(rectMin.x - size.x + s.x, rectMax.y - s.y);
  markerPositions[kTopRight] = math::Vec2(rectMax.x - s.x, rectMin.y - size.y + s.y);
  markerPositions[kBottomRight] = rectMax - s;
  openTime = Now();
  PlaySound("help_open");
}

// A second call while closing ends it at once, without another sound; OnClosed comes only from
// Update, when the timer runs out.
void AbstractHelp::Close() {
  if (state == kClosing) {
    state = kClosed;
  } else {
    state = kClosing;
    PlaySound("help_close");
  }
  RestartTimer();
}

bool AbstractHelp::IsExpired() const {
  return (state == kOpen || state == kClosed) && Now() - openTime > static_cast<double>(minTime);
}

void AbstractHelp::Update(float dt) {
  for (ui::UISprite& marker : markers) marker.Animate(dt);
  if (state == kOpening) {
    // The timer runs only while opening or closing, so once open it stays finished and Render
    // keeps the markers at rest.
    timer.Update(dt);
    if (timer.IsDone()) {
      state = kOpen;
      OnOpened();
    }
  } else if (state == kClosing) {
    timer.Update(dt);
    if (timer.IsDone()) {
      state = kClosed;
      OnClosed();
    }
  }
}

void AbstractHelp::Render(const math::Vec2& offset) {
  if (state != kOpening && state != kOpen) return;
  const float g = 1.0f - timer.GetProgress();
  static const float kDirections[4][2] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}};
  for (int32_t i = 0; i < 4; ++i) {
    if (!markers[i].HasImage()) continue;
    const math::Vec2 fly(kDirections[i][0] * g * kFlyDistance, kDirections[i][1] * g * kFlyDistance);
    markers[i].SetRect(markerPositions[i] + fly - offset, markerSizes[i] * (kFlyGrowth * g + 1.0f), 0.0f, 1.0f,
                       0xFFFFFFFFu);
    markers[i].Render();
  }
}

void AbstractHelp::SetCornerImages(const std::string& topLeft, const std::string& bottomLeft,
                                   const std::string& topRight, const std::string& bottomRight) {
  const std::string* names[4] = {&topLeft, &bottomLeft, &topRight, &bottomRight};
  // Open reads these sizes, so the images have to be set before it. A marker without an image gets
  // size zero and is skipped by Render.
  for (int32_t i = 0; i < 4; ++i) {
    markers[i].Create(*names[i], math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
    markerSizes[i] = markers[i].HasImage() ? markers[i].GetSize(1.0f) : math::Vec2(0.0f, 0.0f);
  }
}

void AbstractHelp::Place() {
  const math::Vec2 size = GetSize();
  const math::Vec2 offset = GetOffset();
  // Right of the rectangle is tried first, then left. In an area from 0 to 1, a rectangle from 0.6
  // to 0.8 and a popup 0.3 wide without offset give 0.85, which would end at 1.15, so x becomes
  // 0.6 - 0.35 = 0.25.
  float x = rectMax.x + kGap;
  float y = rectMin.y + (rectMax.y - rectMin.y - size.y) / 2.0f;
  if (x + offset.x + size.x > right) x = rectMin.x - (size.x + offset.x + kGap);
  if (y < top) y = rectMax.y + offset.y + kGap;
  if (y + offset.y + size.y > bottom) y = rectMin.y - (size.y + kGap);
  if (x < left || x + offset.x + size.x > right) {
    // Neither side has room, as with a rectangle from 0.2 to 0.8 and a width of 0.3: x becomes
    // 0.35, across the rectangle, so y has to leave its rows.
    x = left + (right - left - size.x) / 2.0f;
    // Centred across the rectangle: moved off it, above when that stays inside the area.
    if (y < rectMax.y && y + size.y > rectMin.y) {
      const float above = rectMin.y - size.y - kGap;
      y = above >= top ? above : rectMax.y + kGap;
    }
  }
  // Last resort when the popup still crosses the top or bottom: centred in the area, even if it
  // then covers the rectangle.
  if (y < top || y + size.y > bottom) y = top + (bottom - top - size.y) / 2.0f;
  popupPosition = math::Vec2(x, y);
}

}  // namespace well
