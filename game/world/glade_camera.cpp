// The island's camera: edge and arrow-key scrolling, gliding to a target, the clamp to the map,
// pixel snapping, and what the pointer hovers.
#include <algorithm>
#include <cmath>

#include "engine/anim/scenes/bg_scene.h"
#include "engine/core/services/input/input.h"
#include "engine/core/services/input/key_codes.h"
#include "engine/render/graphics.h"
#include "game/buildings/building.h"
#include "game/tables/building_types.h"
#include "game/economy/economy_hooks.h"
#include "game/world/glade.h"

namespace {

constexpr float kScrollSpeed = 0.8f;  // screens per second at the border and for the arrow keys
constexpr float kEdgePixels = VDAGlade::kEdgeScrollPixels;
constexpr int kSoundHover = 15;

// A width or height that is zero or negative counts as 1, so the divisions by it in SnapToPixel
// and EdgeScroll stay finite.
float ScreenW() { return static_cast<float>(g_screenWidth > 0 ? g_screenWidth : 1); }
float ScreenH() { return static_cast<float>(g_screenHeight > 0 ? g_screenHeight : 1); }

float Clamp(float v, float lo, float hi) {
  if (!(v >= lo)) return lo;  // NaN comes to rest at the corner
  return v > hi ? hi : v;
}

// Positions are measured in screens and name the view's top left corner. The corner therefore
// stops one screen short of kMapSize, which leaves the far edge of the view exactly on the edge of
// the map.
math::Vec2 ClampToMap(const math::Vec2& p) {
  const float max = VDAGlade::kMapSize - 1.0f;
  return math::Vec2(Clamp(p.x, 0.0f, max), Clamp(p.y, 0.0f, max));
}

// Moves from toward to by at most step, never past it.
float Approach(float from, float to, float step) {
  if (from < to) return std::min(from + step, to);
  if (from > to) return std::max(from - step, to);
  return from;
}

}  // namespace

// Rounds each axis to the nearest whole pixel. On a screen 1000 pixels wide, 0.1234 becomes 123.4,
// plus a half and floored 123, so 0.123.
math::Vec2 VDAGlade::SnapToPixel(const math::Vec2& p) {
  const float w = ScreenW(), h = ScreenH();
  return math::Vec2(std::floor(p.x * w + 0.5f) / w, std::floor(p.y * h + 0.5f) / h);
}

// Jumps at once. scrollTarget_ moves along, so no leftover scroll pulls the view back, while a
// glide under way keeps its own target.
void VDAGlade::SetCameraPosition(const math::Vec2& position) {
  camera_ = ClampToMap(position);
  scrollTarget_ = camera_;
  environmentScene_->SetCameraPos(camera_);
  levelScene_->SetCameraPos(camera_);
}

void VDAGlade::SnapCamera() {
  camera_ = SnapToPixel(camera_);
  scrollTarget_ = camera_;
  environmentScene_->SetCameraPos(camera_);
  levelScene_->SetCameraPos(camera_);
}

// Only notes the goal; CameraGlide does the moving. The clamp is needed here, since the glide
// heads for this point without clamping its own steps.
void VDAGlade::SetCameraTarget(const math::Vec2& position) {
  cameraTarget_ = ClampToMap(position);
  gliding_ = true;
}

// Adds half a tile to reach the tile's middle and takes off half a screen to get the view's
// corner. A tile at 3.0 that is 0.1 wide gives 3.0 + 0.05 - 0.5 = 2.55.
void VDAGlade::CenterOnTile(int32_t x, int32_t y) {
  const math::Vec2 p = TileToWorld(x, y);
  SetCameraTarget(math::Vec2(p.x + tileSize_.x * 0.5f - 0.5f, p.y + tileSize_.y * 0.5f - 0.5f));
}

void VDAGlade::UpdateCamera(float dt) {
  if (cameraEnabled_) {
    // Last frame's flags must be read before EdgeScroll clears them; they tell below whether a
    // scroll has just ended.
    const bool scrolled = edges_[0] || edges_[1] || edges_[2] || edges_[3];
    // Called even while dragging or gliding: with both switches off it still clears the arrows and
    // puts scrollTarget_ back on the camera.
    EdgeScroll(dt, !dragging_ && !gliding_, !dragging_ && !gliding_);
    camera_.x = Approach(camera_.x, scrollTarget_.x, dt);
    camera_.y = Approach(camera_.y, scrollTarget_.y, dt);
    camera_ = ClampToMap(camera_);
    scrollTarget_ = ClampToMap(scrollTarget_);
    environmentScene_->SetCameraPos(camera_);
    levelScene_->SetCameraPos(camera_);
    // Snapping waits for the scroll to end. Done in each frame, it would round away steps shorter
    // than half a pixel.
    if (scrolled && !(edges_[0] || edges_[1] || edges_[2] || edges_[3])) SnapCamera();
  } else {
    edges_ = {};
  }
  // Stands outside the test above, so a glide also runs while the player's own control of the
  // camera is off.
  if (gliding_) CameraGlide(dt);
  if (frameHooks_.hud) frameHooks_.hud->ShowScrollArrows(edges_[0], edges_[1], edges_[2], edges_[3]);
}

// Moves scrollTarget_ and sets the arrow flags; UpdateCamera then brings the camera after it.
void VDAGlade::EdgeScroll(float dt, bool edges, bool keys) {
  edges_ = {};
  const IslandWindow& window = Window();
  const bool away = window.IsHelpPopupOpen() || (!window.IsFullScreen() && !window.IsPointerInside());
  if (away || (frameHooks_.hud && frameHooks_.hud->IsBlocking())) {
    scrollTarget_ = camera_;
    return;
  }
  const float mx = kEdgePixels / ScreenW(), my = kEdgePixels / ScreenH();
  const float sx = ScreenW() / kEdgePixels, sy = ScreenH() / kEdgePixels;
  // One axis at a time: the edge rule wins over the keys on its own axis only.
  struct Axis {
    float mouse, margin, scale;
    int lessKey, moreKey;
    float* target;
    float camera;
    bool* lessFlag;
    bool* moreFlag;
  };
  Axis axes[2] = {
      {mousePos_.x, mx, sx, input::key::Left, input::key::Right, &scrollTarget_.x, camera_.x, &edges_[0], &edges_[1]},
      {mousePos_.y, my, sy, input::key::Up, input::key::Down, &scrollTarget_.y, camera_.y, &edges_[2], &edges_[3]},
  };
  // A pointer over the HUD scrolls nothing; asking the HUD walks its widgets, so it is asked only
  // when the pointer stands in an edge band.
  const bool inBand = mousePos_.x < mx || mousePos_.x > 1.0f - mx || mousePos_.y < my || mousePos_.y > 1.0f - my;
  if (edges && inBand && frameHooks_.hud && frameHooks_.hud->IsPointerOver(mousePos_)) edges = false;
  for (Axis& a : axes) {
    // Speed grows with the depth in the band. With a band 0.02 wide the scale is 50, so a pointer
    // 0.005 from the border scrolls at 50 * 0.015 * 0.8 = 0.6 screens per second, and one right at
    // the border at the full 0.8.
    if (edges && a.mouse < a.margin) {
      *a.target -= dt * a.scale * (a.margin - a.mouse) * kScrollSpeed;
      *a.lessFlag = true;
    } else if (edges && a.mouse > 1.0f - a.margin) {
      *a.target += dt * a.scale * (a.mouse - (1.0f - a.margin)) * kScrollSpeed;
      *a.moreFlag = true;
    } else if (keys && input::KeyboardManager::Instance().IsDown(a.lessKey)) {
      *a.target -= kScrollSpeed * dt;
      *a.lessFlag = true;
    } else if (keys && input::KeyboardManager::Instance().IsDown(a.moreKey)) {
      *a.target += kScrollSpeed * dt;
      *a.moreFlag = true;
    } else {
      *a.target = a.camera;
    }
  }
}

// Each axis closes in at kScrollSpeed by itself, so the shorter way is done first. A blocking HUD
// only pauses the glide, because gliding_ and cameraTarget_ stay as they are.
void VDAGlade::CameraGlide(float dt) {
  if (frameHooks_.hud && frameHooks_.hud->IsBlocking()) {
    scrollTarget_ = camera_;
    return;
  }
  const float e = dt * kScrollSpeed;
  const math::Vec2 before = camera_;
  camera_.x = Approach(camera_.x, cameraTarget_.x, e);
  camera_.y = Approach(camera_.y, cameraTarget_.y, e);
  // The glide counts as finished in the first frame that moves neither axis, one frame after
  // arrival, and only then is the view snapped.
  gliding_ = camera_.x != before.x || camera_.y != before.y;
  if (!gliding_) {
    SnapCamera();
    return;
  }
  scrollTarget_ = camera_;
  environmentScene_->SetCameraPos(camera_);
  levelScene_->SetCameraPos(camera_);
}

void VDAGlade::TrackHover() {
  VDAObject* before = hover_.empty() ? nullptr : hover_.front();
  hover_.clear();
  const bool overHud = frameHooks_.hud && frameHooks_.hud->IsPointerOver(mousePos_);
  if (!overHud) {
    // The pointer is in screens from the view's corner, so adding the camera gives the point on
    // the map.
    const math::Vec2 point(mousePos_.x + camera_.x, mousePos_.y + camera_.y);
    VDAObject* o = FindClickableAt(point);
    if (o && o->IsClickable() && !o->removed) hover_.push_back(o);
  }
  VDAObject* now = hover_.empty() ? nullptr : hover_.front();
  if (now == before) return;
  // The sound marks a change of hover, also a change to nothing. What the pointer left decides
  // whether it is quiet, not what it reached: going from a critter to a building makes no sound,
  // going from empty ground to a critter does.
  bool quiet = false;
  if (before && before->kind == kObjectCritter) quiet = true;
  if (before && before->kind == kObjectBuilding) {
    const int32_t type = static_cast<VDABuilding*>(before)->type;
    quiet = type == kBuildingJungle || type == kBuildingJungoal;
  }
  if (!quiet) econ::QueueSound(kSoundHover);
}
