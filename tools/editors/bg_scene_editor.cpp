// The background editor: its seven brushes, deletion under the pointer, and the element
// brushes whose floating element follows the pointer until a click places it.
#include "tools/editors/bg_scene_editor.h"

#include "engine/anim/scenes/bg_element.h"
#include "engine/anim/scenes/bg_scene.h"
#include "engine/anim/scenes/scene_links.h"
#include "engine/core/app/debug_draw/debug_draw.h"
#include "engine/core/base/log/log.h"
#include "engine/render/font/font_manager.h"
#include "engine/ui/manager/ui_manager.h"
#include "tools/editors/bg_brushes.h"
#include "tools/editors/editor_keys.h"
#include "tools/editors/editor_panels.h"

namespace background {

namespace {

// The brush keys named here are bound by the AddBrush calls in the BackgroundEditor constructor;
// change both together.
const char* const kBackgroundEditorHelp =
    "Editor Help [H]:\t\t\t\t\t\t\n"
    "(1) : Edit Decals\t\t\t\t\t\t\n"
    "(2) : Edit Background Tiles\t\t\t\n"
    "(3) : Edit Particles\t\t\t\t\t\n"
    "(4) : Edit BG animations\t\t\t\t\n"
    "(5) : \tEdit spline\t\t\t\t\t\t\n"
    "(W) : Edit Waypoint\t\t\t\t\t\n"
    "(U) : Toggle UI off\t\t\t\t\t\n"
    "(H) : Toggle Help text off\t\t\t\n"
    "(G) : Toggle Snap To Grid on/off\t\t\n"
    "(D) : Toggle Debug Draw on/off\t\t\n"
    "(F7) : Store prefab\t\t\t\t\t\n"
    "(F8) : Load Background\t\t\t\t\t\n"
    "(F9) : Save\t\t\t\t\t\t\t\n"
    "(F10) : Load\t\t\t\t\t\t\t\n";

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The kind numbers are shared with the names in DecalKindName and with the tests in LiveMotion and
// NeedsMotion, so their order must not change in one place alone. A number without a case gives a
// plain decal. The caller owns the result until it is added to the scene.
std::unique_ptr<BGDecal> MakeDecal(int32_t kind, BGScene* scene) {
  switch (kind) {
    case 1: return std::make_unique<BGPanDecal>(scene);
    case 2: return std::make_unique<BGRotDecal>(scene);
    case 3: return std::make_unique<BGBobDecal>(scene);
    case 4: return std::make_unique<BGUVDecal>(scene);
    case 5: return std::make_unique<BGGlowDecal>(scene);
    default: return std::make_unique<BGDecal>(scene);
  }
}

}  // namespace

const char* DecalKindName(int32_t kind) {
  // Raising kKinds without adding a name leaves a null pointer in the last slot, and
  // DecalBrush::Create appends the result to a std::string, which must not be given null.
  static const char* const kNames[DecalBrush::kKinds] = {"Plain", "transient", "Rotating", "Bobbing", "UV", "GLOW"};
  return kind >= 0 && kind < DecalBrush::kKinds ? kNames[kind] : "";
}

// ---- BackgroundEditor ----

BackgroundEditor::BackgroundEditor(BGScene* edited, const std::string& sceneFile)
    : EditorMain(edited, sceneFile), scene(edited) {
  // Editing starts from the view stored in the scene.
  camera = scene->Camera;
  zoom = scene->Zoom;
  helpText = kBackgroundEditorHelp;
  using editor::Digit;
  using editor::EditorMain;
  // The lambdas run later, when a brush is wanted, and read the scene through this editor. Those
  // that open a panel hand it the new brush, so that a choice made there can reach the brush.
  AddBrush("Spline", Digit(5), [this](EditorMain& e) { return new SplineBrush(&e, scene); });
  AddBrush("Waypoint", editor::Letter('W'), [this](EditorMain& e) { return new WayPointBrush(&e, scene); });
  AddBrush("Prefab", editor::FunctionKey(7), [this](EditorMain& e) { return new PrefabSaveBrush(&e, scene); });
  AddBrush("Decal", Digit(1), [this](EditorMain& e) {
    auto* brush = new DecalBrush(&e, scene);
    e.OpenSpritePanel(brush, "Decals")->LoadSpriteSet("decals/sprites2.lua", true);
    return brush;
  });
  AddBrush("Background", Digit(2), [this](EditorMain& e) {
    auto* brush = new BackgroundBrush(&e, scene);
    editor::EditorSpritePanel* panel = e.OpenSpritePanel(brush, "Backgrounds");
    panel->AddFiles("backgrounds/*.jpg", true);
    for (const char* pattern : {"backgrounds/*.png", "ui_img/*.jpg", "img/*.jpg"}) panel->AddFiles(pattern, false);
    return brush;
  });
  AddBrush("Part2D", Digit(3), [this](EditorMain& e) {
    auto* brush = new PartBrush(&e, scene);
    e.OpenListPanel(brush, "Particles")->AddFiles("effects/*.p2d", false);
    return brush;
  });
  AddBrush("Biped", Digit(4), [this](EditorMain& e) {
    auto* brush = new BipedBrush(&e, scene);
    e.OpenListPanel(brush, "Bipeds")->AddFiles("bganim/*.sbp", true);
    return brush;
  });
}

BackgroundEditor::~BackgroundEditor() {
  // The U key may have left the interface off.
  if (ui::UIManager* manager = ui::UIManager::Existing()) manager->shown = true;
}

void BackgroundEditor::RegisterBrush(const std::string& brushName, int key, const editor::BrushFactory& factory) {
  if (!factory) return;
  // The factory is captured by value, as the caller's may be gone by the time the lambda runs.
  AddBrush(brushName, key, [this, factory](editor::EditorMain& e) -> editor::EditorBrush* {
    editor::Brush* made = factory(*scene);
    if (!made) return nullptr;
    // A factory returns the general Brush type, but this editor can only drive an EditorBrush.
    // Another type is deleted here, since nobody else would own it, and null is returned.
    auto* brush = dynamic_cast<editor::EditorBrush*>(made);
    if (!brush) {
      LOG_ERROR("The brush factory of a custom element kind made a brush of another editor");
      delete made;
      return nullptr;
    }
    // The factory was given only the scene, so the link to the editor is set here, before the
    // brush is used.
    brush->editor = &e;
    return brush;
  });
}

void BackgroundEditor::AfterSnapshotLoad() { scene->FileName = sceneFile; }

bool BackgroundEditor::DeleteAt(const math::Vec2& position) {
  // Undoes the (world - camera) * zoom used for drawing: with the camera at 2 and zoom 2, screen
  // position 0.5 is world 2.25. A zoom of zero counts as 1 to avoid dividing by it.
  const math::Vec2 world = camera + position / (zoom != 0.0f ? zoom : 1.0f);
  // The brush's floating element is never pickable, so it is not what goes here.
  if (scene->RemoveElementAt(world)) return true;
  std::unique_ptr<BGWaypoint> taken;
  // One call deletes one thing at most: an element first, then a waypoint, then a path. The
  // waypoint dies with the local pointer.
  if (scene->WaypointAt(world, true, &taken)) return true;
  if (scene->FindPathAt(world)) return scene->RemovePathAt(world);
  return false;
}

// ---- ElementBrush ----

ElementBrush::ElementBrush(editor::EditorMain* owner, BGScene* edited) : EditorBrush(owner), scene(edited) {}

ElementBrush::~ElementBrush() {
  // The scene owns the floating element and the brush only points to it. RemoveElement hands
  // ownership back, and dropping the result deletes it, so an unplaced element does not stay
  // behind.
  if (element) scene->RemoveElement(element);
  element = nullptr;
}

void ElementBrush::WithdrawFromScene() {
  // The element pointer stays set while withdrawn_ owns the object, so the brush carries on with
  // the same element after ReturnToScene. In between, the scene holds no half-placed element.
  if (element) withdrawn_ = scene->RemoveElement(element);
}

void ElementBrush::ReturnToScene() {
  if (withdrawn_) scene->AddElement(std::move(withdrawn_));
}

void ElementBrush::SetElement(std::unique_ptr<BGElement> created) {
  if (element) scene->RemoveElement(element);
  // The pointer is taken before the move, which leaves the unique_ptr empty. Passing null just
  // removes the old element.
  element = created.get();
  if (!element) return;
  element->Pickable = false;
  scene->AddElement(std::move(created));
}

// Expects a non-null element. The cull radius is computed after the rotation is set, as in
// ApplyRotation.
void ElementBrush::PlaceNew(std::unique_ptr<BGElement> created) {
  const math::Vec2 p = GetWorldPos();
  created->Pos = p;
  created->StartPos = p;
  created->Dir = motion;
  created->Rotation = rotation;
  created->Sort = layer;
  created->ComputeCullRadius();
  SetElement(std::move(created));
}

void ElementBrush::Render(const math::Vec2& camera, float zoom) {
  FontManager& fonts = FontManager::Instance();
  if (editor->showHelp) {
    fonts.Print(math::Vec2(0.02f, 0.675f),
                "Layer : %.1f. [Up/Down for single steps, PgUp/PgDown for steps of 10]. >0 is above the game board, ",
                static_cast<double>(layer));
    fonts.Print(math::Vec2(0.02f, 0.7f),
                "Rotation : %.1f. [Left/Right to rotation 90 degrees. Mousewheel to rotate single degrees",
                static_cast<double>(rotation));
    fonts.Print(math::Vec2(0.02f, 0.725f), "Alpha : %.3f. [Ins/Del]", static_cast<double>(alpha));
  }
  if (inMotion && element) {
    // Between the two clicks the movement is the pointer's way from the first click, in screen
    // units: from (0.4, 0.5) to (0.5, 0.5) gives (0.1, 0). The element stops following the pointer
    // during this time.
    dd::DebugDraw::Instance().AddLine2D(motionStart, editor->pointer, kWhite, false);
    motion = editor->pointer - motionStart;
    if (LiveMotion()) element->Dir = motion;
    if (editor->showHelp) fonts.Print(math::Vec2(0.04f, 0.75f), "[Enter] to turn off motion");
  }
  if (!inMotion && element) {
    element->Pos = GetWorldPos();
    element->StartPos = element->Pos;
  }
  if (element && editor->IsEditing()) element->DrawBounds(camera, zoom);
}

void ElementBrush::Paint() {
  if (!element) return;
  if (!inMotion) {
    motionStart = editor->pointer;
    motion = math::Vec2(0.0f, 0.0f);
    inMotion = true;
    // Kinds that need a direction wait here for the second click. The others fall through in the
    // same call with the pointer still at motionStart, so their direction is zero and they are
    // placed at once.
    if (NeedsMotion()) return;
  }
  // The second click sets the direction whether or not a frame was drawn in between.
  motion = editor->pointer - motionStart;
  element->Dir = motion;
  const float zoom = editor->zoom != 0.0f ? editor->zoom : 1.0f;
  // The place is that of the first click, not of the second: with the camera at 1, zoom 2 and
  // motionStart 0.5, it is 1 + 0.5 / 2 = 1.25.
  element->Pos = editor->camera + motionStart / zoom;
  element->StartPos = element->Pos;
  // PlaceNew copies motion into the next element, which must not inherit this one's direction.
  motion = math::Vec2(0.0f, 0.0f);
  // Released to the scene: from now on it is the scene's, and can be picked.
  element->Pickable = true;
  // Has to be cleared before Create, which removes whatever element still points to and would
  // delete the one just placed.
  element = nullptr;
  inMotion = false;
  // Makes the next floating element from the same resource, so clicking on places further copies.
  Create(name);
}

bool ElementBrush::Erase(const math::Vec2&) {
  if (!element) return false;
  const bool removed = scene->RemoveElementAt(GetWorldPos());
  // Also calls off a placement waiting for its second click, whether or not something was removed.
  inMotion = false;
  return removed;
}

void ElementBrush::StepLayer(int n) {
  // The layer is kept even without an element, and PlaceNew gives it to the next one.
  layer += static_cast<float>(n);
  if (!element) return;
  element->Sort = layer;
  Resort();
}

void ElementBrush::Resort() {
  if (!element) return;
  // Takes the element out and adds it again with its current Sort. The object itself lives on in
  // held, so the element pointer stays valid.
  if (std::unique_ptr<BGElement> held = scene->RemoveElement(element)) scene->AddElement(std::move(held));
}

void ElementBrush::ApplyRotation() {
  if (!element) return;
  element->Rotation = rotation;
  element->ComputeCullRadius();
}

void ElementBrush::Rotate(int n) {
  rotation += static_cast<float>(n);
  // Only one turn is corrected, so n should stay within 360 either way: 350 + 20 becomes 10, and 5
  // - 10 becomes 355.
  if (rotation > 360.0f) rotation -= 360.0f;
  if (rotation < 0.0f) rotation += 360.0f;
  ApplyRotation();
}

void ElementBrush::RotateStep(int n) {
  Rotate(n);
  if (rotation > 260.0f)
    rotation = 270.0f;
  else if (rotation > 170.0f)
    rotation = 180.0f;
  else if (rotation > 80.0f)
    rotation = 90.0f;
  else
    rotation = 0.0f;
  // Rotate has already given the element the unrounded angle; this second call replaces it with
  // the right angle chosen above.
  ApplyRotation();
}

void ElementBrush::Reposition() {
  const math::Vec2 p = GetWorldPos();
  if (element) {
    if (!inMotion) {
      element->Pos = editor->snapToGrid ? p : p - element->Size * 0.5f;
      element->StartPos = element->Pos;
    } else if (LiveMotion()) {
      element->Dir = motion;
    }
  }
  Resort();
}

// ---- DecalBrush ----

DecalBrush::DecalBrush(editor::EditorMain* owner, BGScene* edited) : ElementBrush(owner, edited) { Create(name); }

// The constructor calls this too, as ElementBrush cannot call its own pure version. Paint passes
// the member name itself, for which the assignment below changes nothing.
void DecalBrush::Create(const std::string& resource) {
  name = resource;
  if (element) scene->RemoveElement(element);
  element = nullptr;
  // The new decal starts at the first click again, even if the old one was waiting for its second.
  inMotion = false;
  std::unique_ptr<BGDecal> decal = MakeDecal(kind, scene);
  if (!resource.empty()) decal->SetSprite(resource);
  decal->Alpha = alpha;
  PlaceNew(std::move(decal));
  help = std::string("Decal Type [CTRL]: ") + DecalKindName(kind) + "\n" +
         (additive ? "[SHIFT] Toggle Non-Additive" : "[SHIFT] Toggle Additive");
  Reposition();
}

void DecalBrush::OnCtrl() {
  if (!element) return;
  kind = (kind + 1) % kKinds;
  // Create deletes the current element, so the size set by dragging is saved first and given to
  // the new kind. The kinds wrap around: (5 + 1) % 6 is 0.
  const math::Vec2 size = element->Size;
  Create(name);
  if (element) element->Size = size;
}

void DecalBrush::OnShift() {
  additive = !additive;
  // The cast gives null for a missing element too, so no separate check is needed.
  if (auto* decal = dynamic_cast<BGDecal*>(element)) decal->Additive = additive;
}

void DecalBrush::Drag(const math::Vec2& delta) {
  // The size grows by twice the pointer's movement: a drag of 0.1 adds 0.2.
  if (element) element->Size = element->Size + delta * 2.0f;
}

void DecalBrush::AddAlpha(float x) {
  EditorBrush::AddAlpha(x);
  if (auto* decal = dynamic_cast<BGDecal*>(element)) {
    decal->Alpha = alpha;
    // An update with no time passed lets the decal take up the new alpha without moving on.
    decal->Update(0.0f);
  }
}

// ---- PartBrush ----

PartBrush::PartBrush(editor::EditorMain* owner, BGScene* edited) : ElementBrush(owner, edited) { Create(name); }

void PartBrush::Pick(const std::string& resource) {
  // Create does not store the name here, unlike in DecalBrush. Paint calls Create(name), so
  // without this line the next element would not repeat the picked effect.
  name = resource;
  Create(resource);
}

void PartBrush::Create(const std::string& resource) {
  auto system = std::make_unique<BGPartSys>(scene);
  // A brush starts with no file picked: nothing to ask the particle library for.
  if (!resource.empty()) system->SetPartSys(resource);
  // The previous floating element is removed by SetElement, inside PlaceNew.
  PlaceNew(std::move(system));
  Reposition();
}

void PartBrush::Drag(const math::Vec2& delta) {
  if (element) element->Size = element->Size + delta;
}

// ---- BipedBrush ----

BipedBrush::BipedBrush(editor::EditorMain* owner, BGScene* edited) : ElementBrush(owner, edited) { Create(name); }

void BipedBrush::Pick(const std::string& resource) {
  // Kept for Paint, which builds the next biped from name.
  name = resource;
  Create(resource);
}

void BipedBrush::Create(const std::string& resource) {
  auto made = std::make_unique<BGBiped>(scene);
  if (!resource.empty()) made->SetBiped(resource);
  // Keeps the typed pointer for OnCtrl and must be read before the move below empties made.
  biped = made.get();
  PlaceNew(std::move(made));
  Reposition();
  help = "[CTRL]: toggle Biped flipping";
}

void BipedBrush::OnCtrl() {
  BipedLink* link = Hooks().bipeds;
  // Flips only the biped still floating on this brush; Instance and the link can both be null. The
  // flip is stored with the instance and not in the brush, so Create does not carry it over to the
  // next biped.
  if (biped && biped == element && biped->Instance && link)
    link->SetMirrored(biped->Instance, !link->IsMirrored(biped->Instance));
}

}  // namespace background
