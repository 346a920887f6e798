// The background editor's brushes: element placement, rotation and layers, deletion under the
// pointer, background pictures and tiles, splines, waypoints and prefabs.
#include <filesystem>
#include <utility>
#include <vector>

#include "engine/anim/scenes/bg_element.h"
#include "tests/tools/editors/editor_fixture.h"
#include "tools/editors/bg_brushes.h"

namespace editor_test {
namespace {

using background::BGElement;
using editor::Digit;
using editor::FunctionKey;
using editor::Letter;

class ElementBrushTest : public EditorTest {
 protected:
  // Key 1 takes up the decal brush. The image is then picked by a direct call rather than through
  // the picker, so a test starts with one floating element that follows the brush.
  background::DecalBrush& DecalBrushWith(BGScene& scene, const std::string& image) {
    Key(scene, Digit(1));
    Key(scene, Letter('V'));  // the picker out of the way
    auto* brush = BrushOf<background::DecalBrush>(scene);
    EXPECT_NE(brush, nullptr);
    brush->Pick(image);
    return *brush;
  }
  // Counts both layers, the floating element included: after one finished placement the count is
  // 2, one placed and one floating.
  static size_t ElementCount(const BGScene& scene) { return scene.Above.size() + scene.Below.size(); }
};

TEST_F(ElementBrushTest, RotateWrapsAndRotateStepSnapsToQuarterTurns) {
  BGScene& scene = OpenScene();
  auto& brush = DecalBrushWith(scene, "a.png");
  struct Case {
    float from;
    int n;
    bool step;
    float to;
  };
  // Rotate wraps only beyond a full turn: 359 + 5 = 364 gives 4 and 2 - 5 = -3 gives 357, but 355
  // + 5 stays 360. RotateStep goes back to the quarter turn below until nine degrees are left to
  // the next: 80 gives 0, 81 gives 90. At 358 the next quarter is the full turn, written as 0.
  const Case cases[] = {
      {359.0f, 5, false, 4.0f}, {2.0f, -5, false, 357.0f}, {355.0f, 5, false, 360.0f}, {95.0f, 0, true, 90.0f},
      {80.0f, 0, true, 0.0f},   {81.0f, 0, true, 90.0f},   {170.0f, 0, true, 90.0f},  {171.0f, 0, true, 180.0f},
      {260.0f, 0, true, 180.0f}, {261.0f, 0, true, 270.0f}, {358.0f, 5, true, 0.0f},
  };
  for (const Case& c : cases) {
    brush.rotation = c.from;
    if (c.step)
      brush.RotateStep(c.n);
    else
      brush.Rotate(c.n);
    EXPECT_FLOAT_EQ(brush.rotation, c.to) << c.from << " by " << c.n << (c.step ? " step" : "");
    // The angle is kept twice, in the brush and in the floating element, and both must agree after
    // each turn.
    EXPECT_FLOAT_EQ(brush.element->Rotation, c.to);
  }
  // Left and Right held turn by a degree; the wheel by five.
  brush.rotation = 10.0f;
  // Left takes one degree off and the wheel adds five: 10 - 1 + 5 = 14.
  Held(scene, input::key::Left);
  scene.OnWheel(1, 0);
  EXPECT_FLOAT_EQ(brush.rotation, 14.0f);
}

TEST_F(ElementBrushTest, UpAndDownMoveTheFloatingElementBetweenTheLayers) {
  BGScene& scene = OpenScene();
  auto& brush = DecalBrushWith(scene, "a.png");
  ASSERT_EQ(scene.Above.size(), 1u);
  Held(scene, input::key::Up);
  // Layer 0 still belongs to the upper list. Only a negative layer moves the element below, as the
  // next press shows.
  EXPECT_FLOAT_EQ(brush.layer, 0.0f);
  EXPECT_EQ(scene.Above.size(), 1u);
  Held(scene, input::key::Up);
  EXPECT_FLOAT_EQ(brush.layer, -1.0f);
  EXPECT_TRUE(scene.Above.empty());
  ASSERT_EQ(scene.Below.size(), 1u);
  // The same object changes lists. It is not made anew, so the brush's pointer to it stays good.
  EXPECT_EQ(scene.Below[0].get(), brush.element);
}

TEST_F(ElementBrushTest, APlainDecalLandsWhereClickedAndTheNextFollowsThePointer) {
  BGScene& scene = OpenScene();
  auto& brush = DecalBrushWith(scene, "a.png");
  // Kept because the click hands the brush a new element. The old pointer still reaches the placed
  // one, which the scene now holds.
  BGElement* first = brush.element;
  Click(scene, math::Vec2(0.3f, 0.4f));
  ASSERT_EQ(ElementCount(scene), 2u);
  EXPECT_NE(brush.element, first);
  EXPECT_FLOAT_EQ(first->Pos.x, 0.3f);
  EXPECT_FLOAT_EQ(first->Pos.y, 0.4f);
  // Placing turns Pickable on. The floating element that follows, checked below, still has it off.
  EXPECT_TRUE(first->Pickable);
  auto* next = dynamic_cast<background::BGDecal*>(brush.element);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->SpriteImg, "a.png");
  EXPECT_FALSE(next->Pickable);
  MoveTo(scene, math::Vec2(0.6f, 0.2f));
  // A frame is drawn before the position is read, so the brush has had its turn to carry the
  // element to the pointer.
  scene.DrawAbove(1.0f);
  EXPECT_FLOAT_EQ(next->Pos.x, 0.6f);
  EXPECT_FLOAT_EQ(next->Pos.y, 0.2f);
}

TEST_F(ElementBrushTest, MovingDecalsTakeASecondClickForTheirDirection) {
  BGScene& scene = OpenScene();
  auto& brush = DecalBrushWith(scene, "a.png");
  Key(scene, input::key::Control);  // transient
  ASSERT_EQ(brush.kind, 1);
  BGElement* placed = brush.element;
  Click(scene, math::Vec2(0.2f, 0.2f));
  // The first click only fixes the position. The brush holds on to the same element, with inMotion
  // set, until the second click gives the direction.
  EXPECT_TRUE(brush.inMotion);
  EXPECT_EQ(brush.element, placed);
  MoveTo(scene, math::Vec2(0.5f, 0.3f));
  scene.DrawAbove(1.0f);
  // A transient decal does not show its movement while the second point is chosen.
  EXPECT_FLOAT_EQ(placed->Dir.x, 0.0f);
  Click(scene, math::Vec2(0.5f, 0.3f));
  EXPECT_FALSE(brush.inMotion);
  EXPECT_NE(brush.element, placed);
  // The position stays at the first click, and the direction is the second point less the first:
  // 0.5 - 0.2 = 0.3 across and 0.3 - 0.2 = 0.1 down.
  EXPECT_FLOAT_EQ(placed->Pos.x, 0.2f);
  EXPECT_FLOAT_EQ(placed->Pos.y, 0.2f);
  EXPECT_NEAR(placed->Dir.x, 0.3f, 1e-6f);
  EXPECT_NEAR(placed->Dir.y, 0.1f, 1e-6f);

  // A rotating one shows it live.
  Key(scene, input::key::Control);
  // The kind outlasts a placement: Ctrl goes on from 1 to 2 instead of starting over at the plain
  // decal.
  ASSERT_EQ(brush.kind, 2);
  Click(scene, math::Vec2(0.2f, 0.2f));
  MoveTo(scene, math::Vec2(0.3f, 0.2f));
  scene.DrawAbove(1.0f);
  // Read before any second click: the pointer is at 0.3 and the element at 0.2, so the direction
  // already shows 0.1.
  EXPECT_NEAR(brush.element->Dir.x, 0.1f, 1e-6f);
}

TEST_F(ElementBrushTest, CtrlCyclesTheDecalKindsKeepingTheSize) {
  BGScene& scene = OpenScene();
  auto& brush = DecalBrushWith(scene, "a.png");
  // A size set by hand, so a change of kind that fell back to a default size would show.
  brush.element->Size = math::Vec2(0.2f, 0.1f);
  // The order Ctrl steps through, starting from the plain decal. The sixth press comes round to
  // plain again, so the last entry checks the wrap.
  const int types[] = {background::kPanDecal,  background::kRotDecal,  background::kBobDecal,
                       background::kUVDecal,   background::kGlowDecal, background::kDecal};
  const char* names[] = {"transient", "Rotating", "Bobbing", "UV", "GLOW", "Plain"};
  for (int i = 0; i < 6; ++i) {
    Key(scene, input::key::Control);
    // The element is reached through the brush on each pass, since a change of kind may leave
    // another object there.
    EXPECT_EQ(brush.element->Type, types[i]);
    EXPECT_FLOAT_EQ(brush.element->Size.x, 0.2f);
    EXPECT_NE(brush.help.find(names[i]), std::string::npos) << brush.help;
    // One element whatever the kind: a new one may not be added while the old one stays.
    EXPECT_EQ(ElementCount(scene), 1u);
  }
  // After six presses the brush is back at the plain decal, and Shift switches its additive
  // drawing on.
  Key(scene, input::key::Shift);
  EXPECT_TRUE(dynamic_cast<background::BGDecal*>(brush.element)->Additive);
}

TEST_F(ElementBrushTest, RightClicksDeleteWhatLiesUnderThePointerButNeverTheFloatingElement) {
  BGScene& scene = OpenScene();
  auto& brush = DecalBrushWith(scene, "a.png");
  Click(scene, math::Vec2(0.3f, 0.3f));  // placed with its corner where clicked
  ASSERT_EQ(ElementCount(scene), 2u);
  // The placed and the floating decal both lie at the clicked point, so the pointer is kept to
  // tell which of them the right click removed.
  BGElement* floating = brush.element;
  // The brush erases the placed decal under the pointer.
  Click(scene, math::Vec2(0.3f, 0.3f), 1);
  EXPECT_EQ(ElementCount(scene), 1u);
  EXPECT_EQ(brush.element, floating);
  // Nothing else under the pointer: the floating decal stays.
  Click(scene, math::Vec2(0.3f, 0.3f), 1);
  EXPECT_EQ(ElementCount(scene), 1u);
  EXPECT_EQ(BrushOf<background::DecalBrush>(scene), &brush);

  // Without a brush: element, then waypoint, then path.
  Key(scene, input::key::Space);
  // The decal has its corner at (0.5, 0.5), the waypoint stands there and the path runs through it
  // from 0.4 to 0.6. Every right click hits all that is left, so only the order of kinds decides
  // what goes.
  auto decal = std::make_unique<background::BGDecal>(&scene);
  decal->SetSprite("a.png");
  decal->Pos = math::Vec2(0.5f, 0.5f);
  scene.AddElement(std::move(decal));
  scene.AddWaypoint(math::Vec2(0.5f, 0.5f), -1);
  math::SplineCache2D line;
  line.AddPoint(math::Vec2(0.4f, 0.5f));
  line.AddPoint(math::Vec2(0.6f, 0.5f));
  scene.AddPath(line, -1);
  Click(scene, math::Vec2(0.5f, 0.5f), 1);
  // Zero rather than one: Space had already taken the floating element, and this click took the
  // decal.
  EXPECT_EQ(ElementCount(scene), 0u);
  EXPECT_EQ(scene.Waypoints.size(), 1u);
  Click(scene, math::Vec2(0.5f, 0.5f), 1);
  EXPECT_TRUE(scene.Waypoints.empty());
  EXPECT_EQ(scene.Paths.size(), 1u);
  Click(scene, math::Vec2(0.5f, 0.5f), 1);
  EXPECT_TRUE(scene.Paths.empty());
}

TEST_F(ElementBrushTest, SpaceTakesTheUnplacedElementWithTheBrush) {
  BGScene& scene = OpenScene();
  DecalBrushWith(scene, "a.png");
  // One Ctrl gives the transient kind, which needs two clicks, so the single click below leaves
  // the element positioned but unfinished.
  Key(scene, input::key::Control);
  Click(scene, math::Vec2(0.2f, 0.2f));  // a placement left open
  Key(scene, input::key::Space);
  // Even an element whose position was already clicked goes with the brush, because its placement
  // was never completed.
  EXPECT_EQ(ElementCount(scene), 0u);
  EXPECT_EQ(EditorOf(scene).Panel(), nullptr);
}

TEST_F(ElementBrushTest, ParticleAndBipedBrushesPlaceWhatWasPicked) {
  BGScene& scene = OpenScene();
  Key(scene, Digit(3));
  auto* part = BrushOf<background::PartBrush>(scene);
  ASSERT_NE(part, nullptr);
  // Taking up the brush must not create a particle system yet, as no file has been chosen.
  EXPECT_TRUE(particles_.systems.empty());  // nothing asked for before a pick
  part->Pick("effects/smoke.p2d");
  Key(scene, Letter('V'));
  Click(scene, math::Vec2(0.4f, 0.4f));
  ASSERT_EQ(ElementCount(scene), 2u);
  // The placed system is first in the list, since it was added before the floating one that
  // follows it.
  auto* placed = dynamic_cast<background::BGPartSys*>(scene.Above[0].get());
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->PartSys, "effects/smoke.p2d");

  Key(scene, Digit(4));
  // The count stays at 2 because the placed system remains and the biped brush brings a floating
  // element of its own, even before a pick.
  EXPECT_EQ(ElementCount(scene), 2u);  // the old floating system went with its brush
  auto* biped = BrushOf<background::BipedBrush>(scene);
  ASSERT_NE(biped, nullptr);
  biped->Pick("crab");
  ASSERT_NE(biped->biped, nullptr);
  Key(scene, input::key::Control);
  // The mirroring is read from the fake biped behind the instance handle, which shows that the key
  // reached the biped itself and not just the brush.
  EXPECT_TRUE(scene_test::FakeBipeds::Of(biped->biped->Instance)->mirrored);
}

// ---- background, spline, waypoint, prefab ----

class SceneBrushTest : public EditorTest {};

TEST_F(SceneBrushTest, APickReplacesTheTilesAfterASnapshotThatUndoRestores) {
  BGScene& scene = OpenScene();
  Key(scene, Digit(2));
  auto* brush = BrushOf<background::BackgroundBrush>(scene);
  ASSERT_NE(brush, nullptr);
  auto& editor = EditorOf(scene);
  brush->Pick("backgrounds/sky.png");
  // One picture takes the place of the whole tile grid, so a scene has the grid or the picture
  // after a pick, not both.
  EXPECT_FALSE(scene.HasGrid());
  EXPECT_EQ(scene.BackgroundImg, "backgrounds/sky.png");
  // A fresh scene stands at 1, as the tile test below shows, so the pick wrote exactly one
  // snapshot.
  EXPECT_EQ(editor.UndoIndex(), 2);
  // Painting the same picture again changes nothing and writes no snapshot.
  Key(scene, Letter('V'));
  Click(scene, math::Vec2(0.1f, 0.1f));
  EXPECT_EQ(editor.UndoIndex(), 2);
  KeyWithCtrl(scene, Letter('Z'));
  // Undo has to bring back both sides of the change: all twelve tiles return and the picture's
  // name is empty again.
  EXPECT_EQ(scene.Tiles.size(), 12u);
  EXPECT_EQ(scene.BackgroundImg, "");
}

TEST_F(SceneBrushTest, TilesArePaintedOneOrAllWithTheRotation) {
  BGScene& scene = OpenScene();
  Key(scene, Digit(2));
  auto* brush = BrushOf<background::BackgroundBrush>(scene);
  ASSERT_NE(brush, nullptr);
  Key(scene, Letter('V'));
  auto& editor = EditorOf(scene);
  // Nothing picked yet: a click paints nothing.
  Click(scene, math::Vec2(0.1f, 0.1f));
  EXPECT_EQ(editor.UndoIndex(), 1);
  brush->SetImage("b.png");
  brush->Rotate(5);
  scene.OnWheel(-1, 0);
  scene.OnWheel(-1, 0);
  // Turned by 5 and then twice back with the wheel, the rotation must read 3. The painted tile is
  // checked for the same number below.
  EXPECT_EQ(brush->rotation, 3);
  Click(scene, math::Vec2(0.3f, 0.4f));  // column 1, row 1
  // Counting the tiles, rather than stopping at the first match, proves that the click painted one
  // and no more.
  int changed = 0;
  for (const auto& tile : scene.Tiles)
    if (tile.Img == "b.png") {
      ++changed;
      EXPECT_EQ(tile.x, 1);
      EXPECT_EQ(tile.y, 1);
      EXPECT_EQ(tile.Rot, 3);
    }
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(editor.UndoIndex(), 2);
  // Outside the grid: no change, no snapshot.
  Click(scene, math::Vec2(0.1f, 1.5f));
  // A click that changes no tile must not write a snapshot, or undo would have steps that do
  // nothing.
  EXPECT_EQ(editor.UndoIndex(), 2);
  Key(scene, input::key::Control);
  // The help names what the next Ctrl would do, so in replace-all mode it offers the single tile.
  EXPECT_EQ(brush->help, "Toggle [CTRL] to replace single tile");
  Click(scene, math::Vec2(0.9f, 0.9f));
  for (const auto& tile : scene.Tiles) EXPECT_EQ(tile.Img, "b.png");
  // Painting the whole grid is one step for undo: the index goes from 2 to 3, not up by one for
  // each tile.
  EXPECT_EQ(editor.UndoIndex(), 3);
}

TEST_F(SceneBrushTest, SplineClicksAddGrabAndMovePointsAndSpaceMakesThePath) {
  BGScene& scene = OpenScene();
  Key(scene, Digit(5));
  auto* brush = BrushOf<background::SplineBrush>(scene);
  ASSERT_NE(brush, nullptr);
  for (float x : {0.2f, 0.4f, 0.6f}) Click(scene, math::Vec2(x, 0.5f));
  ASSERT_EQ(brush->spline.PointCount(), 3);
  Click(scene, math::Vec2(0.4f, 0.5f));  // grabs the middle point
  // An index into the spline's points, counted from 0. With nothing grabbed it is -1.
  EXPECT_EQ(brush->selected, 1);
  MoveTo(scene, math::Vec2(0.45f, 0.7f));
  // No time passes in this update, so the point follows the pointer by position and not by speed.
  scene.Update(0.0f);  // a grabbed point follows the pointer
  EXPECT_FLOAT_EQ(brush->spline.GetPoint(1)->x, 0.45f);
  EXPECT_FLOAT_EQ(brush->spline.GetPoint(1)->y, 0.7f);
  Click(scene, math::Vec2(0.45f, 0.7f));  // releases it, adds nothing
  EXPECT_EQ(brush->selected, -1);
  EXPECT_EQ(brush->spline.PointCount(), 3);
  // A click on the start adds a fourth point there instead of grabbing it, which lets a path end
  // where it began.
  Click(scene, math::Vec2(0.2f, 0.5f));  // the first point is not grabbed: a new one
  EXPECT_EQ(brush->spline.PointCount(), 4);
  Key(scene, input::key::Space);
  ASSERT_EQ(scene.Paths.size(), 1u);
  EXPECT_EQ(scene.Paths[0]->Spline.PointCount(), 4);

  // One point is no path.
  Key(scene, Digit(5));
  Click(scene, math::Vec2(0.2f, 0.2f));
  Key(scene, input::key::Space);
  // Still the one path from before: Space drops the single point along with the brush.
  EXPECT_EQ(scene.Paths.size(), 1u);
}

TEST_F(SceneBrushTest, WaypointsGetTheLowestFreeNumbers) {
  BGScene& scene = OpenScene();
  Key(scene, Letter('W'));
  for (float x : {0.2f, 0.4f, 0.6f}) Click(scene, math::Vec2(x, 0.5f));
  ASSERT_EQ(scene.Waypoints.size(), 3u);
  // Numbers start at 1 and follow the order of the clicks, so the waypoint at index 0 has ID 1.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(scene.Waypoints[static_cast<size_t>(i)]->ID, i + 1);
  Click(scene, math::Vec2(0.4f, 0.5f), 1);
  EXPECT_EQ(scene.Waypoints.size(), 2u);
  // Deleting the middle waypoint leaves a gap: the third is not renumbered to 2.
  EXPECT_EQ(scene.FindWaypoint(2), nullptr);
  // A right click on a waypoint deletes it and leaves the tool in hand.
  EXPECT_NE(BrushOf<background::WayPointBrush>(scene), nullptr);
}

TEST_F(SceneBrushTest, TheWaypointToolShowsAWaypointsMarkerWhereTheNextOneGoes) {
  BGScene& scene = OpenScene();
  Key(scene, Letter('W'));
  std::vector<std::pair<math::Vec2, math::Vec2>> lines;
  // The hook is shared by the whole program and this lambda holds a reference to the local list,
  // so it must be cleared before the test ends.
  background::Hooks().addLine2D = [&](const math::Vec2& a, const math::Vec2& b, uint32_t colour) {
    EXPECT_EQ(colour, 0xFFFF0000u);
    lines.emplace_back(a, b);
  };
  const math::Vec2 at(0.4f, 0.5f);
  MoveTo(scene, at);
  auto* tool = BrushOf<background::WayPointBrush>(scene);
  ASSERT_NE(tool, nullptr);
  tool->Render(scene.Camera, scene.Zoom);
  // Placed there, the waypoint's own marker is the same line across the point.
  Click(scene, at);
  ASSERT_EQ(scene.Waypoints.size(), 1u);
  // The marker takes a point on the screen, so the camera is taken off the waypoint's place and
  // the result scaled by the zoom.
  background::DrawWaypointMarker((scene.Waypoints[0]->Pos - scene.Camera) * scene.Zoom, -1);
  background::Hooks().addLine2D = nullptr;
  // One line from the tool's preview and one from the marker. Anything more would make the
  // comparison by index meaningless.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(lines[0].first.x, lines[1].first.x, 1e-6f);
  EXPECT_NEAR(lines[0].first.y, lines[1].first.y, 1e-6f);
  EXPECT_NEAR(lines[0].second.x, lines[1].second.x, 1e-6f);
  // The line must run down to the right with a real length; two lines shrunk to the same point
  // would pass the checks above.
  EXPECT_LT(lines[0].first.x, lines[0].second.x);
  EXPECT_LT(lines[0].first.y, lines[0].second.y);
}

TEST_F(SceneBrushTest, PrefabsAskForAFileAfterTheSecondCornerInAnyDirection) {
  BGScene& scene = OpenScene();
  // One decal inside the box to be drawn and one outside it, at the same height, so only the
  // horizontal bounds tell them apart.
  for (float x : {0.3f, 0.8f}) {
    auto decal = std::make_unique<background::BGDecal>(&scene);
    decal->SetSprite("a.png");
    decal->Pos = math::Vec2(x, 0.5f);
    scene.AddElement(std::move(decal));
  }
  Key(scene, FunctionKey(7));
  auto* brush = BrushOf<background::PrefabSaveBrush>(scene);
  ASSERT_NE(brush, nullptr);
  // From the lower right to the upper left: only the decal at 0.3 lies inside.
  Click(scene, math::Vec2(0.5f, 0.7f));
  // The first corner alone must not open the file question.
  EXPECT_TRUE(asked.empty());
  MoveTo(scene, math::Vec2(0.1f, 0.3f));
  scene.DrawAbove(1.0f);
  // An empty answer stands for a dialog that was cancelled.
  answer = "";
  Click(scene, math::Vec2(0.1f, 0.3f));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Save Prefab File");
  EXPECT_TRUE(asked[0].save);
  // The answer is acted on in Update, not in the click. After a cancel the first corner is kept,
  // so one more click asks again.
  scene.Update(0.0f);  // cancelled: the brush waits for another click
  EXPECT_EQ(BrushOf<background::PrefabSaveBrush>(scene), brush);

  const std::string file = (dir() / "dev" / "prefabs_rock.lua").string();
  answer = file;
  Click(scene, math::Vec2(0.1f, 0.3f));
  EXPECT_EQ(asked.size(), 2u);
  scene.Update(0.0f);
  ASSERT_TRUE(std::filesystem::exists(file));
  // The file is loaded into a scene of its own, so what is counted comes from the file and not
  // from the edited scene.
  BGScene prefab;
  ASSERT_TRUE(prefab.Load(file));
  ASSERT_EQ(prefab.Above.size(), 1u);
  // Saved positions are measured from the box's upper left corner, whichever corner was clicked
  // first: 0.3 - 0.1 = 0.2 and 0.5 - 0.3 = 0.2.
  EXPECT_NEAR(prefab.Above[0]->Pos.x, 0.2f, 1e-5f);
  EXPECT_NEAR(prefab.Above[0]->Pos.y, 0.2f, 1e-5f);
  // The update that wrote the file still has the brush, and this further one removes it.
  scene.Update(0.0f);  // the finished brush goes
  EXPECT_EQ(EditorOf(scene).CurrentBrush(), nullptr);
}

}  // namespace
}  // namespace editor_test
