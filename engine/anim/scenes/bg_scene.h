// The scrolling 2D backdrop of a screen: a repeating tile grid, a background image, elements
// below and above the board, spline paths, numbered waypoints and a camera; stored as a Lua
// data file that sets the global table "BGScene".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/scenes/bg_editor.h"
#include "engine/anim/scenes/bg_element.h"
#include "engine/core/base/math/math_spline.h"
#include "engine/core/base/math/math_vector.h"
#include "engine/core/base/named_set/named_set.h"
#include "engine/sprites/ui_sprite.h"
#include "platform/lua/script_kit.h"

struct lua_State;

namespace background {

// Scene files store positions for a screen of this size.
inline const math::Vec2 ReferenceScreenSize{1024.0f, 768.0f};

// Limits on what a scene file may ask for: a grid this large already covers dozens of
// screens, and tiles smaller than this would make the per-frame tile loop huge.
constexpr int32_t kMaxGridSide = 256;
constexpr float kMinTileSize = 1.0f / 256.0f;
constexpr float kMaxTileSize = 1000.0f;
constexpr int32_t kLastAutoWaypointID = 254;

struct BGTile {
  ui::UISprite Sprite;
  std::string Img;
  int32_t x = 0;
  int32_t y = 0;
  int32_t Rot = 0;
};

struct BGWaypoint {
  math::Vec2 Pos;
  int32_t ID = 0;
};

struct BGPath {
  explicit BGPath(BGScene* scene);
  BGScene* Scene;
  math::SplineCache2D Spline;
  int32_t ID = 0;
};

// A custom element kind that game code adds to the registry.
struct CreateComponentData {
  std::string Name;
  int32_t Key = 0;
  std::function<BGElement*(BGScene* scene)> Create;
  editor::BrushFactory CreateBrush;
};

// The process-wide registry of custom element kinds, keyed by name (any case); empty
// unless game code adds kinds.
class CustomComponentFactory {
 public:
  static CustomComponentFactory& Instance();
  // Takes the record; false (and the record dropped) when the name is taken.
  bool Register(std::unique_ptr<CreateComponentData> data);
  const CreateComponentData* Find(const std::string& name) const;
  // The new element's Type becomes kCustom and its custom name the type name; null when
  // the name is not registered or has no Create callback.
  std::unique_ptr<BGElement> Create(BGScene* scene, const std::string& name) const;
  void Clear() { kinds_.Clear(); }
  const num::NamedSet<CreateComponentData>& Kinds() const { return kinds_; }

 private:
  num::NamedSet<CreateComponentData> kinds_{true, true};
};

class BGScene final : public editor::GameBase {
 public:
  BGScene();
  ~BGScene();
  BGScene(const BGScene&) = delete;
  BGScene& operator=(const BGScene&) = delete;

  // A vector in fractions of a 1024 by 768 screen, in fractions of the current screen.
  static math::Vec2 ToScreenScale(const math::Vec2& v);

  void Update(float dt);
  void DrawBelow(float zoom);
  // DrawBelow for a scene drawn under a cover that hides the whole game area (another scene's
  // TilesCoverScreen): the tiles and the background image, which would only be painted over, are
  // left out; the elements still draw, as a particle system takes its place as it draws.
  void DrawBelowHidden(float zoom);
  void DrawAbove(float zoom);
  // Whether the tile grid, as DrawBelow would draw it at this zoom, puts an opaque pixel on every
  // pixel of the game area: each tile it draws there shows an opaque image at full alpha with
  // normal blending, and the tiles leave no gap between or beside them. What was drawn before
  // them then shows nowhere.
  bool TilesCoverScreen(float zoom);
  void SetCameraPos(const math::Vec2& position);
  bool ScrollAtEdge(const math::Vec2& mouse, float step);
  void UnloadImages();

  // False when the file could not be written; an old file is then kept as it was.
  bool Save(const std::string& fileName) override;
  // False (logged, scene untouched) when the file cannot be run.
  bool Load(const std::string& fileName) override;
  // As Load, from a state that has already run the file (null: it could not be run).
  bool LoadRan(luakit::State* state, const std::string& fileName);
  void LoadFromScript(luakit::State* state);
  void ReadTable(const luakit::Object& table);
  bool PrepareLoad() override { return true; }
  void Reset() override;

  void SetBackground(const std::string& name);
  void Resize(int32_t width, int32_t height, const math::Vec2& tileSize);
  void SetTile(int32_t column, int32_t row, const std::string& image, int32_t rotation);
  void ClearTiles();
  bool HasGrid() const { return !Tiles.empty(); }

  void AddElement(std::unique_ptr<BGElement> element);
  // The caller owns the element taken out; null when it is not in the scene.
  std::unique_ptr<BGElement> RemoveElement(BGElement* element);
  bool RemoveElementAt(const math::Vec2& point);
  bool AddPath(const math::Spline2D& spline, int32_t id);
  BGPath* FindPathAt(const math::Vec2& point);
  bool RemovePathAt(const math::Vec2& point);
  BGWaypoint* AddWaypoint(const math::Vec2& position, int32_t id);
  BGWaypoint* FindWaypoint(int32_t id) const;
  // With remove set the waypoint leaves the list and *taken (when given) owns it.
  BGWaypoint* WaypointAt(const math::Vec2& point, bool remove, std::unique_ptr<BGWaypoint>* taken = nullptr);
  void Clear();
  std::unique_ptr<BGScene> CopyRegion(const math::Vec2& a, const math::Vec2& b) const;
  std::unique_ptr<BGElement> CreateCustomElement(const std::string& typeName);

  void OnButtonDown(int button, const math::Vec2& position) override;
  void OnButtonUp(int button, const math::Vec2& position) override;
  void OnMouseMove(const math::Vec2& from, const math::Vec2& to) override;
  void OnWheel(int a, int b) override;
  void OnKey(const input::KeyInfo& key) override;
  void OnKeyHeld(const input::KeyInfo& key) override;

  // Script forms: "Save" and "Load" answer booleans.
  bool ScriptSave(const std::string& name) { return Save(name); }
  bool ScriptLoad(const std::string& name) { return Load(name); }

  math::Vec2 TileSize;
  int32_t Width = 9;
  int32_t Height = 9;
  std::vector<BGTile> Tiles;  // empty while there is no grid
  ui::UISprite BackgroundSprite;
  std::string BackgroundImg;
  math::Vec2 Min{0.0f, 0.0f};
  math::Vec2 Max{1.0f, 1.0f};
  std::vector<std::unique_ptr<BGElement>> Below;
  std::vector<std::unique_ptr<BGElement>> Above;
  std::vector<std::unique_ptr<BGPath>> Paths;
  std::vector<std::unique_ptr<BGWaypoint>> Waypoints;
  std::unique_ptr<BGEditor> Editor;
  int32_t LastPathID = 0;
  math::Vec2 Camera{0.0f, 0.0f};
  float Zoom = 1.0f;
  int32_t EditorKey = 113;
  // The file the scene was last loaded from; an editor saves beside it.
  std::string FileName;

 private:
  // Calls visit(tile) with the position and size set for each tile drawn at that zoom.
  template <typename Visit>
  void ForEachDrawnTile(float zoom, Visit&& visit);
  void DrawTiles(float zoom);
  void DrawBackgroundImage(float zoom);
  void DrawMarkers();
};

// A waypoint's editing marker at a screen position: a short red line across the point and, for
// an ID of 0 or more, its label "WP_<ID>". The waypoint tool draws the same marker, without a
// label, where the next one would go.
void DrawWaypointMarker(const math::Vec2& screen, int32_t id);

// Puts the class "BGScene" on a script state.
void RegisterBGSceneScript(lua_State* L);

}  // namespace background
