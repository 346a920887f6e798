// Background scenes: the file round trip, reading defaults and refusals, the camera, the
// tile loop, element lists, paths and waypoints, culling in update, and the editor hooks.
#include <cmath>
#include <set>

#include <sys/stat.h>

#include "tests/engine/anim/scenes/scene_fixture.h"

namespace scene_test {
namespace {

using background::BGScene;

// Holds one element of each of eight types. Several entries leave something out: some elements
// have no Sort, path 5 has no Nodes and the second waypoint has no ID. The path IDs are out of
// order, and Max says 2 where three tiles of 0.5 give 1.5.
std::string FullScene() {
  return R"(BGScene = {
  Info = { BackgroundImg = '', Min = { 0, 0 }, Max = { 2, 2 }, Width = 3, Height = 2, TileSize = { 0.5, 0.5 } },
  BackgroundTiles = {
    { Img = 'tiles/sand.png', x = 0, y = 0, Rot = 0 }, { Img = 'tiles/sand.png', x = 1, y = 0, Rot = 1 },
    { Img = 'tiles/water.png', x = 2, y = 0, Rot = 2 }, { Img = '', x = 0, y = 1, Rot = 0 },
    { Img = 'tiles/water.png', x = 1, y = 1, Rot = 3 }, { Img = 'tiles/sand.png', x = 2, y = 1, Rot = 0 },
  },
  Background = {
    { Type = 'decal', Pos = { 0.1, 0.2 }, SpriteImg = 'decals/palm.png', Sort = 1, Additive = 1, Alpha = 0.5 },
    { Type = 'uvdecal', Pos = { 0.2, 0.2 }, Dir = { 0.1, 0 }, SpriteImg = 'decals/palm.png', Sort = -1 },
    { Type = 'bobdecal', Pos = { 0.3, 0.2 }, Dir = { 0, 0.1 }, SpriteImg = 'decals/palm.png', Sort = 2 },
    { Type = 'rotdecal', Pos = { 0.4, 0.2 }, Dir = { 0.1, 0.1 }, SpriteImg = 'decals/palm.png', Rotation = 30 },
    { Type = 'glowdecal', Pos = { 0.5, 0.2 }, SpriteImg = 'decals/palm.png', Sort = -3 },
    { Type = 'pandecal', Pos = { 0.6, 0.2 }, Dir = { 0.05, 0 }, SpriteImg = 'decals/palm.png', Size = { 0.3, 0.1 } },
    { Type = 'biped', Pos = { 0.7, 0.2 }, Biped = 'crab_walk', Flipped = true },
    { Type = 'partsys', Pos = { 0.8, 0.2 }, Size = { 0.2, 0.05 }, PartSys = 'fx/spray.p2d' },
  },
  Paths = {
    { ID = 7, Nodes = { { 0.1, 0.1 }, { 0.5, 0.1 }, { 0.9, 0.4 } } },
    { ID = 3, Nodes = { { 0.2, 0.6 }, { 0.4, 0.8 } } },
    { ID = 5 },
  },
  Waypoints = { { Pos = { 0.25, 0.5 }, ID = 4 }, { Pos = { 0.75, 0.5 } } },
})";
}

class SceneFileTest : public SceneTest {
 protected:
  // Has to run before the scene is loaded, so that the images the file names can be found.
  void AddArt() {
    gfx().AddImageFile("tiles/sand.png", 64, 64);
    gfx().AddImageFile("tiles/water.png", 64, 64);
    gfx().AddImageFile("decals/palm.png", 128, 64);
    gfx().AddImageFile("backgrounds/sky.png", 2048, 1536);
  }
};

// Goes from load to save, to a second load and a second save. The two saved texts are compared
// with each other and not with FullScene(), whose hand-written layout differs from what Save
// produces.
TEST_F(SceneFileTest, RoundTripKeepsEverything) {
  AddArt();
  auto scene = LoadText(FullScene());
  ASSERT_EQ(scene->Width, 3);
  ASSERT_TRUE(scene->HasGrid());
  EXPECT_EQ(scene->Tiles[2].Img, "tiles/water.png");
  EXPECT_EQ(scene->Tiles[1].Rot, 1);
  // The Rot value of the cell ends up as the quad mode of its sprite, so a rotation is applied
  // when the quad is drawn and not by a second image.
  EXPECT_EQ(scene->Tiles[1].Sprite.quadMode, 1u);
  // Resize replaced the file's bounds with the grid's.
  EXPECT_FLOAT_EQ(scene->Max.x, 1.5f);
  // Only the two negative Sort values, -1 and -3, go to Below. The other six land in Above,
  // including those without a Sort.
  EXPECT_EQ(scene->Above.size() + scene->Below.size(), 8u);
  ASSERT_EQ(scene->Below.size(), 2u);
  EXPECT_EQ(scene->Below[0]->Type, background::kGlowDecal);  // Sort -3 before -1
  ASSERT_EQ(scene->Paths.size(), 2u);                        // the entry without Nodes is skipped
  EXPECT_EQ(scene->Paths[0]->ID, 3);
  EXPECT_EQ(scene->Paths[1]->ID, 7);
  // The highest ID in use, not the one read last: the file lists 7 before 3, and entry 5 is
  // skipped and does not count.
  EXPECT_EQ(scene->LastPathID, 7);
  ASSERT_EQ(scene->Waypoints.size(), 2u);
  // The file gives 4 to the first waypoint and nothing to the second, which gets 1. The list is
  // kept in ID order, so the second entry of the file comes first here.
  EXPECT_EQ(scene->Waypoints[0]->ID, 1);  // the first free ID
  EXPECT_EQ(scene->Waypoints[1]->ID, 4);

  ASSERT_TRUE(scene->Save("out.lua"));
  const std::string first = ReadFile("out.lua");
  // Pins the exact layout of the writer, with its spaces and line ends, and the six decimals of
  // its numbers. A change of format has to change these strings too.
  EXPECT_NE(first.find("BGScene = \n{ \n   Info = \n   { \n      BackgroundImg = \"\",\n"), std::string::npos) << first;
  EXPECT_NE(first.find("\n{ 0.200000, 0.600000 }, \n"), std::string::npos) << first;

  BGScene copy;
  ASSERT_TRUE(copy.Load("out.lua"));
  ASSERT_TRUE(copy.Save("again.lua"));
  EXPECT_EQ(ReadFile("again.lua"), first);
  EXPECT_EQ(copy.Tiles.size(), 6u);
  EXPECT_EQ(copy.Paths[1]->Spline.PointCount(), 3);
  // The cast below is unchecked, so the Type comparison has to come before it. FullScene() has
  // just one plain decal, so there is only one match.
  background::BGDecal* decal = nullptr;
  for (const auto& e : copy.Above)
    if (e->Type == background::kDecal) decal = static_cast<background::BGDecal*>(e.get());
  ASSERT_NE(decal, nullptr);
  EXPECT_TRUE(decal->Additive);
  EXPECT_FLOAT_EQ(decal->Alpha, 0.5f);

  // A next path without an ID follows the highest one.
  math::SplineCache2D spline;
  spline.AddPoint(math::Vec2(0.0f, 0.0f));
  // Paths number themselves differently from waypoints: -1 yields the highest ID plus one, here 7
  // + 1 = 8, although 1 is free. Being the highest, the new path is also the last in the ID order.
  copy.AddPath(spline, -1);
  EXPECT_EQ(copy.Paths.back()->ID, 8);
}

// Only the folder loses its write permission; scene.lua keeps its own. The failure expected here
// therefore depends on Save having to create something in the folder, and not on writing into the
// old file in place.
TEST_F(SceneFileTest, SaveReportsAFailedWriteAndKeepsTheOldFile) {
  WriteFile("keep/scene.lua", "BGScene = { }\n");
  BGScene scene;
  ::chmod((dir() / "keep").c_str(), 0555);
  // The result is kept and checked later, so that the folder is writable again before any check
  // runs and the temporary files can be removed.
  const bool saved = scene.Save("keep/scene.lua");
  ::chmod((dir() / "keep").c_str(), 0755);
  if (::geteuid() != 0) {  // root writes anywhere
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile("keep/scene.lua"), "BGScene = { }\n");
    EXPECT_TRUE(log().Contains("Unable to save Background keep/scene.lua!"));
  }
  // This one fails for root as well, since permissions play no part: Save does not create folders
  // that are missing.
  EXPECT_FALSE(scene.Save("no_such_folder/scene.lua"));
}

TEST_F(SceneFileTest, LongPathsKeepAllTheirNodes) {
  std::string nodes;
  // Builds 80 nodes with x from 0 to 0.79. They pass through the reader here and through the
  // writer and reader again below, so a limit on the node count in either would show up as a
  // smaller PointCount().
  for (int i = 0; i < 80; ++i) nodes += "{ " + std::to_string(i * 0.01) + ", 0.5 }, ";
  auto scene = LoadText("BGScene = { Paths = { { ID = 1, Nodes = { " + nodes + " } } } }");
  ASSERT_EQ(scene->Paths.size(), 1u);
  EXPECT_EQ(scene->Paths[0]->Spline.PointCount(), 80);
  ASSERT_TRUE(scene->Save("long.lua"));
  BGScene copy;
  ASSERT_TRUE(copy.Load("long.lua"));
  EXPECT_EQ(copy.Paths[0]->Spline.PointCount(), 80);
}

TEST_F(SceneFileTest, DefaultsOfFreshAndPartialFiles) {
  // A fresh scene writes a 9 by 9 size without tiles; read back, the grid exists.
  BGScene fresh;
  EXPECT_FALSE(fresh.HasGrid());
  ASSERT_TRUE(fresh.Save("fresh.lua"));
  EXPECT_EQ(ReadFile("fresh.lua").find("BackgroundTiles"), std::string::npos);
  EXPECT_EQ(ReadFile("fresh.lua").find("Waypoints"), std::string::npos);
  BGScene loaded;
  ASSERT_TRUE(loaded.Load("fresh.lua"));
  // The size of 9 by 9 was saved even though there were no tiles, and loading makes a cell for
  // each place: 9 * 9 = 81.
  EXPECT_EQ(loaded.Tiles.size(), 81u);

  // A background image frees the grid and sets the bounds to one screen.
  gfx().AddImageFile("backgrounds/sky.png", 2048, 1536);
  auto scene = LoadText("BGScene = { Info = { BackgroundImg = 'content/backgrounds/sky.png', Max = { 5, 5 } } }");
  EXPECT_FALSE(scene->HasGrid());
  EXPECT_EQ(scene->Width, 9);
  // The leading "content/" of the file's name is stripped, so the stored name has the form in
  // which the image was registered.
  EXPECT_EQ(scene->BackgroundImg, "backgrounds/sky.png");
  EXPECT_FLOAT_EQ(scene->Max.x, 1.0f);
  // One screen of 1024 pixels shows out of an image 2048 wide: 1024 / 2048 = 0.5.
  EXPECT_FLOAT_EQ(scene->BackgroundSprite.uvMax.x, 0.5f);
  // With Max at 1 and a view one unit wide there is no room to scroll: the upper limit is 1 - 1 =
  // 0, so the wanted 0.3 becomes 0.
  scene->SetCameraPos(math::Vec2(0.3f, 0.3f));
  EXPECT_FLOAT_EQ(scene->Camera.x, 0.0f);

  // Without Width and Height the current size stays and the grid is still made.
  scene = LoadText("BGScene = { Info = { TileSize = { 0.25, 0.25 } } }");
  // LoadText makes a new scene, so the current size is the default of 9 by 9.
  EXPECT_EQ(scene->Tiles.size(), 81u);
  EXPECT_FLOAT_EQ(scene->Max.x, 9 * 0.25f);

  // Without Info the previous background image is applied again.
  scene->BackgroundImg = "backgrounds/sky.png";
  WriteFile("noinfo.lua", "BGScene = { }");
  // The name was only written to the field above, which loads no picture by itself. The sprite
  // gets its image during this Load.
  ASSERT_TRUE(scene->Load("noinfo.lua"));
  EXPECT_TRUE(scene->BackgroundSprite.HasImage());

  // A file without the global empties the lists and still succeeds.
  scene->AddWaypoint(math::Vec2(0.5f, 0.5f), 3);
  WriteFile("empty.lua", "x = 1");
  // Success means that the script ran, not that it defined a scene. Callers cannot tell an empty
  // scene from a file without one by the result.
  ASSERT_TRUE(scene->Load("empty.lua"));
  EXPECT_TRUE(scene->Waypoints.empty());

  // A file that cannot be run: logged, false, scene untouched.
  scene->AddWaypoint(math::Vec2(0.5f, 0.5f), 3);
  WriteFile("broken.lua", "BGScene = { ");
  EXPECT_FALSE(scene->Load("broken.lua"));
  EXPECT_FALSE(scene->Load("absent.lua"));
  // The waypoint added just before the two failed loads. The earlier one went with empty.lua,
  // which shows the difference between a load that finds nothing and a load that fails.
  EXPECT_EQ(scene->Waypoints.size(), 1u);
  EXPECT_TRUE(log().Contains("Unable to load Background broken.lua!"));
  EXPECT_TRUE(log().Contains("Unable to load Background absent.lua!"));
}

// Every file first sets a complete 2 by 2 scene and then makes a call that has to stop the script.
// Load must take nothing from the table in that case, so the values are applied only after the
// whole file has run.
TEST_F(SceneFileTest, FilesReachNothingBeyondTheirOwnData) {
  // The scene table is set first: a file that fails later loads nothing of itself.
  struct Case {
    const char* call;
    const char* logged;  // the one line naming what the file reached for
  } cases[] = {
      {"os.execute('touch ran')", "global 'os'"},
      {"io.open('ran', 'w')", "global 'io'"},
      {"require('socket')", "global 'require'"},
      {"module('x')", "global 'module'"},
      {"package.loadlib('libc.so.6', 'system')", "global 'package'"},
      {"debug.getinfo(1)", "global 'debug'"},
      {"dofile('other.lua')", "global 'dofile'"},
      {"loadfile('other.lua')()", "global 'loadfile'"},
      {"local f, why = loadstring(string.dump(function() end)) print(why) f()", "binary chunks are not loaded here"},
      {"local s = string.dump(function() end) "
       "local f, why = load(function() local p = s; s = nil; return p end) print(why) f()",
       "binary chunks are not loaded here"},
  };
  WriteFile("other.lua", "BGScene = { Info = { Width = 3, Height = 3 } }");
  for (const Case& c : cases) {
    // A new scene for each case, so that the default width of 9 and the single waypoint below can
    // only mean that this file changed nothing.
    auto scene = std::make_unique<BGScene>();
    scene->AddWaypoint(math::Vec2(0.5f, 0.5f), 3);
    WriteFile("hostile.lua", std::string("BGScene = { Info = { Width = 2, Height = 2 } }\n") + c.call + "\n");
    log().Clear();
    // In the two string.dump cases the chunk loader gives back nil and a reason instead of raising
    // an error; it is the call of the nil f that ends the run and makes Load fail.
    EXPECT_FALSE(scene->Load("hostile.lua")) << c.call;
    // Counted rather than just looked for: the cause is logged once and the failed load once, so a
    // message repeated at another level would fail here.
    EXPECT_EQ(log().Count(c.logged), 1) << c.call << "\n" << log().All();
    EXPECT_EQ(log().Count("Unable to load Background hostile.lua!"), 1) << c.call;
    EXPECT_EQ(scene->Width, 9) << c.call;
    EXPECT_EQ(scene->Waypoints.size(), 1u) << c.call;
    // The touch and open calls in the cases would leave this file in the working directory if they
    // took effect.
    EXPECT_FALSE(fs::exists("ran")) << c.call;
  }

  // Source text still loads through the chunk loaders, and a normal scene still loads.
  WriteFile("fine.lua",
            "local f = assert(loadstring('return 4'))\n"
            "BGScene = { Info = { Width = f(), Height = math.floor(2.5) + string.len('a') } }\n");
  BGScene scene;
  log().Clear();
  ASSERT_TRUE(scene.Load("fine.lua")) << log().All();
  // Both values are computed by the script: the loaded text returns 4, and the height is
  // floor(2.5) + len('a') = 2 + 1 = 3. The math and string functions therefore stay available to
  // scene files.
  EXPECT_EQ(scene.Width, 4);
  EXPECT_EQ(scene.Height, 3);

  // A compiled file is refused whole, with one line.
  WriteFile("compiled.lua", std::string("\x1bLua\x51\x00", 6) + "junk");
  log().Clear();
  // The file begins with the signature of a Lua binary chunk. Its string is built with an explicit
  // length of 6, because the last of those bytes is zero and would otherwise end the literal
  // early.
  EXPECT_FALSE(scene.Load("compiled.lua"));
  EXPECT_EQ(log().Count("Refused the compiled script file"), 1) << log().All();
  // Still the width read from fine.lua, so the refusal left the scene that was already loaded as
  // it was.
  EXPECT_EQ(scene.Width, 4);
}

TEST_F(SceneFileTest, BadValuesAreRefusedWithALogLine) {
  struct Case {
    const char* info;
    const char* logged;
  } cases[] = {
      {"Width = 100000, Height = 100000", "tiles refused"},
      {"Width = 300, Height = 2", "tiles refused"},
      {"TileSize = { 0/0, 0.5 }", "tile size"},
      {"TileSize = { 0, 0 }", "tile size"},
      {"TileSize = { -1, 1 }", "tile size"},
      {"TileSize = { 1/0, 1 }", "tile size"},
      {"Min = { 0/0, 0 }", "bounds"},
      {"Max = { 1/0, 1 }", "bounds"},
  };
  for (const Case& c : cases) {
    log().Clear();
    // LoadText also expects Load to succeed: a bad value is logged and passed over, but it does
    // not make the file fail.
    auto scene = LoadText(std::string("BGScene = { Info = { ") + c.info + " }, BackgroundTiles = { { Img = 'x' } } }");
    EXPECT_TRUE(log().Contains(c.logged)) << c.info << "\n" << log().All();
    // The finite check is needed besides the comparison, because infinity is also greater than
    // zero.
    EXPECT_TRUE(std::isfinite(scene->TileSize.x) && scene->TileSize.x > 0) << c.info;
    // 81 is the default grid of 9 by 9, the most that may be left once the sizes in the file have
    // been refused.
    EXPECT_LE(scene->Tiles.size(), 81u);
    // Written to the field directly, so SetCameraPos has no chance to clamp it. Values this large
    // do not fit an int, so the tile loop has to cope with them before it turns positions into
    // cell numbers. The calls below only have to return.
    scene->Camera = math::Vec2(1e30f, -1e30f);
    scene->Update(1.0f / 60);
    scene->DrawBelow(1.0f);
    scene->DrawAbove(1.0f);
  }
  // Elements with values that are not numbers load and are culled, not drawn.
  gfx().AddImageFile("d.png", 16, 16);
  auto scene = LoadText(
      "BGScene = { Background = { { Type = 'rotdecal', SpriteImg = 'd.png', Pos = { 0/0, 1/0 }, "
      "Size = { -1/0, 0/0 }, Dir = { 1/0, 0/0 }, Sort = 0/0, Alpha = 0/0 }, "
      "{ Type = 'decal', SpriteImg = 'd.png', Sort = 0/0 }, { Type = 'decal', Sort = 1 } } }");
  // In the script 0/0 is not a number and 1/0 is infinite. A Sort that is not a number does not
  // count as negative, so these elements go to Above and none is dropped.
  EXPECT_EQ(scene->Above.size(), 3u);
  scene->Update(0.1f);
  gfx().ClearRecords();
  scene->DrawAbove(1.0f);
  // Only the second element is drawn: the first has a position that is not finite, and the third
  // has no sprite.
  EXPECT_EQ(gfx().draws.size(), 1u);
}

// The view is 1 / Zoom wide, so the camera runs from Min to Max - 1 / Zoom. At zoom 2 with Max 3
// the limit is 3 - 0.5 = 2.5. In the last case it is 0.5 - 1 = -0.5, which lies below Min and
// still wins.
TEST_F(SceneTest, CameraClamp) {
  struct Case {
    math::Vec2 min, max;
    float zoom;
    math::Vec2 wanted, expected;
  } cases[] = {
      {{0, 0}, {3, 3}, 1.0f, {1, 1}, {1, 1}},
      {{0, 0}, {3, 3}, 1.0f, {-1, 5}, {0, 2}},
      {{0, 0}, {3, 3}, 2.0f, {5, 5}, {2.5f, 2.5f}},
      {{0, 0}, {0.5f, 3}, 1.0f, {0.2f, 0}, {-0.5f, 0}},  // an empty range: the upper bound wins
  };
  for (const Case& c : cases) {
    BGScene scene;
    scene.Min = c.min;
    scene.Max = c.max;
    scene.Zoom = c.zoom;
    // The limits are worked out from Min, Max and Zoom during this call, so all three have to be
    // set first.
    scene.SetCameraPos(c.wanted);
    EXPECT_FLOAT_EQ(scene.Camera.x, c.expected.x);
    EXPECT_FLOAT_EQ(scene.Camera.y, c.expected.y);
  }
  BGScene scene;
  scene.Max = math::Vec2(3.0f, 3.0f);
  scene.Camera = math::Vec2(1.0f, 1.0f);
  // Half a second of scrolling moves the camera by 0.4, from 1.0 to 0.6 on both axes. The next
  // call has x at the right edge and y in the middle, so only x moves back, to 1.0.
  EXPECT_TRUE(scene.ScrollAtEdge(math::Vec2(0.01f, 0.01f), 0.5f));  // a corner moves both axes
  EXPECT_FLOAT_EQ(scene.Camera.x, 0.6f);
  EXPECT_FLOAT_EQ(scene.Camera.y, 0.6f);
  scene.ScrollAtEdge(math::Vec2(0.99f, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(scene.Camera.x, 1.0f);
  EXPECT_FLOAT_EQ(scene.Camera.y, 0.6f);
}

TEST_F(SceneTest, TileLoopRepeatsAndMirrorsTheGrid) {
  for (int i = 0; i < 6; ++i) gfx().AddImageFile("t" + std::to_string(i) + ".png", 64, 64);
  BGScene scene;
  scene.Resize(3, 2, math::Vec2(0.5f, 0.5f));
  // Fills the grid row by row: t0, t1, t2 in the upper row and t3, t4, t5 in the lower. The
  // expected names below follow from this: t4 is column 1, row 1.
  for (int i = 0; i < 6; ++i) scene.SetTile(i % 3, i / 3, "t" + std::to_string(i) + ".png", 0);
  // Has to come after Resize, which sets the bounds to those of the grid. The lower Min leaves
  // room for the negative camera positions used further down.
  scene.Min = math::Vec2(-10.0f, -10.0f);

  // Which image is drawn with its top-left corner at a pixel (quads sit half a pixel up-left).
  auto drawn = [&]() {
    std::map<std::pair<int, int>, std::string> at;
    for (const auto& d : gfx().draws) {
      float l, t, r, b;
      d.Bounds(l, t, r, b);
      // Adding 0.5 takes back the half pixel of the quads, and lround absorbs float error. Two
      // draws at the same corner would share one entry, so the size of the map counts places and
      // not draws.
      at[{static_cast<int>(std::lround(l + 0.5f)), static_cast<int>(std::lround(t + 0.5f))}] = d.texture->name;
    }
    return at;
  };
  gfx().ClearRecords();
  scene.DrawBelow(1.0f);
  auto at = drawn();
  // A tile of 0.5 is 512 by 384 pixels, so two columns and two rows fill the screen exactly, with
  // no third column or row at the far edge.
  EXPECT_EQ(at.size(), 4u);  // a 2 by 2 block of half-screen tiles covers the view
  EXPECT_EQ(at[std::make_pair(0, 0)], "t0.png");
  EXPECT_EQ(at[std::make_pair(512, 384)], "t4.png");

  // Column -1 shows column 1; row -1 shows row 1; column 3 wraps to column 0.
  scene.Camera = math::Vec2(-0.5f, -0.5f);
  gfx().ClearRecords();
  scene.DrawBelow(1.0f);
  at = drawn();
  // The corner shows column -1, row -1, taken from column 1, row 1. Plain wrapping would take
  // column 2 and give t5, so this tells mirroring from repeating.
  EXPECT_EQ(at[std::make_pair(0, 0)], "t4.png");
  // One tile to the right is column 0, still in row -1, which shows row 1: t3.
  EXPECT_EQ(at[std::make_pair(512, 0)], "t3.png");
  scene.Camera = math::Vec2(1.5f, 0.0f);
  gfx().ClearRecords();
  scene.DrawBelow(1.0f);
  at = drawn();
  // Camera x 1.5 starts at column 1.5 / 0.5 = 3, and on this side the grid repeats: 3 modulo 3 is
  // 0.
  EXPECT_EQ(at[std::make_pair(0, 0)], "t0.png");

  // Cells without an image are skipped; a fraction of a tile in view is drawn.
  scene.SetTile(0, 0, "", 0);
  scene.Camera = math::Vec2(0.25f, 0.0f);
  gfx().ClearRecords();
  scene.DrawBelow(1.0f);
  // From 0.25 the view takes in half of column 0, all of column 1 and half of column 2. That makes
  // 3 * 2 = 6 cells, less the one just emptied.
  EXPECT_EQ(gfx().draws.size(), 5u);
  // Out-of-grid tiles and resizes keep what overlaps.
  scene.SetTile(5, 0, "t1.png", 0);
  scene.Resize(2, 3, math::Vec2(0.5f, 0.5f));
  EXPECT_EQ(scene.Tiles[1].Img, "t1.png");
  // Cells are stored row by row, so with the new width of 2 index 4 is column 4 % 2 = 0, row 4 / 2
  // = 2. Resize must move kept cells to their new index and renumber them.
  EXPECT_EQ(scene.Tiles[4].x, 0);
  EXPECT_EQ(scene.Tiles[4].y, 2);
  EXPECT_FLOAT_EQ(scene.Max.y, 1.5f);
}

TEST_F(SceneTest, ElementListsAndPicking) {
  BGScene scene;
  auto add = [&](float sort, float x) {
    auto e = std::make_unique<background::BGDecal>(&scene);
    e->Sort = sort;
    e->Pos = math::Vec2(x, 0.0f);
    e->Size = math::Vec2(0.2f, 0.2f);
    // Taken before the move, since the scene owns the element afterwards. The pointer is good only
    // as long as the element stays in the scene.
    background::BGElement* raw = e.get();
    scene.AddElement(std::move(e));
    return raw;
  };
  add(2, 0.0f);
  add(-1, 0.0f);
  auto* middle = add(0, 0.1f);
  add(-5, 0.05f);
  add(1, 0.5f);
  ASSERT_EQ(scene.Below.size(), 2u);
  EXPECT_FLOAT_EQ(scene.Below[0]->Sort, -5);
  ASSERT_EQ(scene.Above.size(), 3u);
  EXPECT_FLOAT_EQ(scene.Above[0]->Sort, 0);
  EXPECT_FLOAT_EQ(scene.Above[2]->Sort, 2);

  // Picking searches Above from its end first, and skips elements that are not pickable.
  scene.Above[2]->Pickable = false;
  // The point lies on the element with Sort 2, which is not pickable, misses the one at x 0.5 and
  // then hits middle, which spans 0.1 to 0.3. The elements in Below also cover the point but are
  // not reached.
  ASSERT_TRUE(scene.RemoveElementAt(math::Vec2(0.15f, 0.1f)));
  EXPECT_EQ(scene.Above.size(), 2u);
  EXPECT_EQ(scene.Above[0].get(), scene.Above[0].get());
  EXPECT_FLOAT_EQ(scene.Above[1]->Sort, 2);  // the unpickable one stayed
  EXPECT_FALSE(scene.RemoveElementAt(math::Vec2(0.9f, 0.9f)));
  // Removal by pointer does not ask for Pickable, and it hands the element to the caller instead
  // of deleting it.
  auto taken = scene.RemoveElement(scene.Above[1].get());
  EXPECT_NE(taken, nullptr);
  // The scene no longer holds this element, so RemoveElement may only compare the address with its
  // lists and must not read through it.
  EXPECT_EQ(scene.RemoveElement(middle), nullptr);  // removed by the pick above
}

TEST_F(SceneTest, OnlyVisibleElementsUpdate) {
  BGScene scene;
  scene.Max = math::Vec2(4.0f, 4.0f);
  auto near = std::make_unique<background::BGRotDecal>(&scene);
  near->Pos = math::Vec2(0.5f, 0.5f);
  near->Dir = math::Vec2(0.1f, 0.0f);
  auto far = std::make_unique<background::BGRotDecal>(&scene);
  far->Pos = math::Vec2(2.5f, 0.5f);
  far->Dir = math::Vec2(0.1f, 0.0f);
  auto* n = near.get();
  auto* f = far.get();
  scene.AddElement(std::move(near));
  scene.AddElement(std::move(far));
  // Four steps of 0.25 make one second, in which a Dir.x of 0.1 turns the decal by 30 degrees. The
  // far element starts at x 2.5, outside the view from 0 to 1, and does not turn at all.
  for (int i = 0; i < 4; ++i) scene.Update(0.25f);
  EXPECT_FLOAT_EQ(n->Rotation, 30.0f);
  EXPECT_FLOAT_EQ(f->Rotation, 0.0f);
  // The view now spans 2 to 3, so the roles change: half a second turns the far decal by 15
  // degrees, and the near one keeps its 30. Time spent out of view is not made up later.
  scene.SetCameraPos(math::Vec2(2.0f, 0.0f));
  scene.Update(0.5f);
  EXPECT_FLOAT_EQ(n->Rotation, 30.0f);
  EXPECT_FLOAT_EQ(f->Rotation, 15.0f);
}

TEST_F(SceneTest, Waypoints) {
  BGScene scene;
  for (int id = 1; id <= 254; ++id) scene.AddWaypoint(math::Vec2(0.0f, 0.0f), id);
  // An ID of -1 asks for the first free one. With 1 to 254 all taken, 254 is handed out again, so
  // IDs are not unique once the range is full.
  EXPECT_EQ(scene.AddWaypoint(math::Vec2(0.0f, 0.0f), -1)->ID, 254);
  BGScene picks;
  // The camera is far from the waypoint, yet the picks below succeed: WaypointAt takes scene
  // positions and does not add the camera.
  picks.Camera = math::Vec2(5.0f, 5.0f);
  picks.AddWaypoint(math::Vec2(0.5f, 0.5f), 9);
  EXPECT_NE(picks.WaypointAt(math::Vec2(0.5f + 2.0f / 1024, 0.5f - 2.0f / 768), false), nullptr);
  // The reach is measured in screen pixels, hence the division by 1024 or 768: 3 pixels away still
  // hits, 4 does not.
  EXPECT_NE(picks.WaypointAt(math::Vec2(0.5f + 3.0f / 1024, 0.5f), false), nullptr);
  EXPECT_EQ(picks.WaypointAt(math::Vec2(0.5f + 4.0f / 1024, 0.5f), false), nullptr);
  EXPECT_EQ(picks.FindWaypoint(9)->ID, 9);
  std::unique_ptr<background::BGWaypoint> taken;
  // With true the waypoint leaves the list, and taken receives its ownership.
  EXPECT_NE(picks.WaypointAt(math::Vec2(0.5f, 0.5f), true, &taken), nullptr);
  EXPECT_NE(taken, nullptr);
  EXPECT_TRUE(picks.Waypoints.empty());
}

TEST_F(SceneTest, PathsAreFoundNearTheirLine) {
  BGScene scene;
  math::SplineCache2D spline;
  spline.AddPoint(math::Vec2(0.1f, 0.5f));
  spline.AddPoint(math::Vec2(0.9f, 0.5f));
  scene.AddPath(spline, 4);
  scene.AddPath(spline, 2);
  EXPECT_EQ(scene.Paths[0]->ID, 2);
  // Both paths run along the same line, and the first in ID order is found. The distance of 0.005
  // is within reach, while 0.02 in the next check is not.
  EXPECT_EQ(scene.FindPathAt(math::Vec2(0.5f, 0.505f))->ID, 2);
  EXPECT_EQ(scene.FindPathAt(math::Vec2(0.5f, 0.52f)), nullptr);
  // Takes away only the first match, path 2. Path 4 lies on the same line and stays.
  EXPECT_TRUE(scene.RemovePathAt(math::Vec2(0.5f, 0.5f)));
  EXPECT_EQ(scene.Paths.size(), 1u);
  EXPECT_EQ(scene.Paths[0]->ID, 4);
}

TEST_F(SceneTest, CopyRegionClonesOverlappingElements) {
  auto scene = std::make_unique<BGScene>();
  for (float x : {0.1f, 0.6f, 2.0f}) {
    auto e = std::make_unique<background::BGDecal>(scene.get());
    e->Pos = math::Vec2(x, 0.1f);
    e->Size = math::Vec2(0.2f, 0.2f);
    scene->AddElement(std::move(e));
  }
  // The arguments are two corners, not a corner and a size: the copy is 1.5 - 0.5 = 1 wide. Only
  // the element from 0.6 to 0.8 overlaps it, and its position becomes relative to the first
  // corner: 0.6 - 0.5 = 0.1.
  auto copy = scene->CopyRegion(math::Vec2(0.5f, 0.0f), math::Vec2(1.5f, 1.0f));
  scene.reset();  // the prefab outlives its source
  ASSERT_EQ(copy->Above.size(), 1u);
  EXPECT_FLOAT_EQ(copy->Above[0]->Pos.x, 0.1f);
  // The start position has to shift along with Pos, or an element that moves about its start would
  // jump back to where it stood in the source.
  EXPECT_FLOAT_EQ(copy->Above[0]->StartPos.x, 0.1f);
  EXPECT_FLOAT_EQ(copy->Above[0]->Size.x, 0.2f);
  // A clone must point to its new scene. The source is already destroyed here, so a pointer left
  // over from it would dangle in the Update below.
  EXPECT_EQ(copy->Above[0]->Scene, copy.get());
  EXPECT_FALSE(copy->HasGrid());
  EXPECT_FLOAT_EQ(copy->Max.x, 1.0f);
  copy->Update(0.1f);
  copy->DrawBelow(1.0f);  // a zero tile size draws no tiles
  ASSERT_TRUE(copy->Save("prefab.lua"));
  BGScene loaded;
  ASSERT_TRUE(loaded.Load("prefab.lua"));
  EXPECT_FLOAT_EQ(loaded.Above[0]->Size.x, 0.2f);
}

TEST_F(SceneTest, EditorKeyAttachesAndDeletesTheEditor) {
  // Declared ahead of the scenes, because an editor writes its last entry while its scene is being
  // destroyed.
  std::vector<std::string> calls;
  input::KeyInfo f2;
  f2.code = 113;
  input::KeyInfo other;
  other.code = 65;
  {
    // No editor in the program: the key opens nothing.
    BGScene scene;
    scene.OnKey(f2);
    EXPECT_EQ(scene.Editor, nullptr);
  }
  RecordingEditor* made = nullptr;
  // The scene takes ownership of what the hook returns and deletes it; made only watches and is
  // stale after the editor is detached.
  background::Hooks().createEditor = [&](BGScene&) {
    made = new RecordingEditor(&calls);
    return made;
  };
  background::Hooks().isOverPanel = [](const math::Vec2& p) { return p.x > 0.9f; };
  auto kind = std::make_unique<background::CreateComponentData>();
  kind->Name = "Crab";
  kind->Key = 67;
  kind->CreateBrush = [](BGScene&) -> editor::Brush* { return nullptr; };
  background::CustomComponentFactory::Instance().Register(std::move(kind));
  {
    BGScene scene;
    // Sent before there is an editor, so it leaves no entry in the list checked below.
    scene.OnMouseMove(math::Vec2(0, 0), math::Vec2(1, 1));
    scene.OnKey(f2);
    ASSERT_NE(scene.Editor, nullptr);
    // Attaching first registers the brushes of the custom components, and then the same key press
    // is passed on to the new editor.
    EXPECT_EQ(calls, (std::vector<std::string>{"brush Crab 67", "key 113"}));
    calls.clear();
    scene.OnKey(other);
    scene.OnButtonDown(0, math::Vec2(0.5f, 0.5f));
    scene.OnButtonUp(1, math::Vec2(0.95f, 0.5f));  // over a panel
    scene.OnWheel(1, 0);
    scene.OnKeyHeld(other);
    scene.Update(0.1f);
    made->editing = true;
    scene.DrawAbove(1.0f);
    scene.Save("edited.lua");
    // The button released at x 0.95 is missing, as isOverPanel claims everything beyond 0.9. The
    // closing "setbrush" comes from Save, which changes the editor's brush as part of saving.
    EXPECT_EQ(calls, (std::vector<std::string>{"key 65", "down 0", "wheel", "held", "update", "draw", "setbrush"}));
    calls.clear();
    scene.OnKey(f2);
    EXPECT_EQ(scene.Editor, nullptr);
    // The key that detaches is not passed on to the editor: the list holds its deletion and no
    // "key 113".
    EXPECT_EQ(calls, (std::vector<std::string>{"deleted"}));
    calls.clear();
    scene.OnKey(f2);  // attached again, and left attached
  }
  // The scene's end takes its editor with it.
  EXPECT_EQ(calls.back(), "deleted");
}

TEST_F(SceneTest, SidePanelHidesTheUpperLayer) {
  gfx().AddImageFile("d.png", 64, 64);
  std::vector<std::string> calls;
  RecordingEditor* made = nullptr;
  background::Hooks().createEditor = [&](BGScene&) { return made = new RecordingEditor(&calls); };
  BGScene scene;
  auto e = std::make_unique<background::BGDecal>(&scene);
  e->SetSprite("d.png");
  e->Pos = math::Vec2(0.5f, 0.5f);
  scene.AddElement(std::move(e));
  input::KeyInfo f2;
  f2.code = 113;
  scene.OnKey(f2);
  made->sidePanel = true;
  gfx().ClearRecords();
  scene.DrawAbove(1.0f);
  // The decal has a sprite and lies in view, so only the side panel can have kept it from being
  // drawn. The same call draws it once the flag is cleared.
  EXPECT_TRUE(gfx().draws.empty());
  made->sidePanel = false;
  scene.DrawAbove(1.0f);
  EXPECT_EQ(gfx().draws.size(), 1u);
}

}  // namespace
}  // namespace scene_test

namespace scene_test {
namespace {

// The sample game's beach scene reads with its art, runs a few frames and saves back the same.
TEST_F(SceneTest, SampleBeachScene) {
  std::ifstream in(std::string(VELANDRA_SOURCE_DIR) + "/content/game/scenes/beach.lua", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // A file that cannot be opened also ends up as empty text, so this check covers a wrong source
  // folder too.
  ASSERT_FALSE(text.str().empty());
  for (const char* tile : {"tiles/sand.png", "tiles/water.png"}) gfx().AddImageFile(tile, 128, 128);
  gfx().AddImageFile("decals/palm.png", 128, 160);
  gfx().AddImageFile("decals/cloud.png", 192, 96);
  gfx().AddImageFile("decals/sun_glow.png", 128, 128);
  gfx().AddImageFile("decals/foam.png", 128, 32);
  gfx().AddImageFile("decals/starfish.png", 48, 48);
  gfx().AddImageFile("decals/gull.png", 128, 32);
  WriteFile("decals/sprites.lua",
            "Sprites = { { Name = 'gull', ImageFile = 'decals/gull.png', SpriteC = 4, FrameTime = 6 } }");
  // Has to come before the scene is loaded, so that the animated sprite is already known by name.
  // The set is global, and the fixture clears it afterwards.
  ASSERT_TRUE(ui::SpriteSet::Get().Load("decals/sprites.lua"));

  auto scene = LoadText(text.str());
  EXPECT_EQ(scene->Tiles.size(), 48u);
  EXPECT_EQ(scene->Below.size() + scene->Above.size(), 10u);
  ASSERT_EQ(particles_.systems.size(), 1u);
  EXPECT_EQ(particles_.systems[0]->file, "effects/splash.p2d");
  EXPECT_EQ(bipeds_.live, 1);
  ASSERT_EQ(scene->Paths.size(), 1u);
  EXPECT_EQ(scene->Paths[0]->Spline.PointCount(), 5);
  EXPECT_EQ(scene->Waypoints.size(), 2u);
  EXPECT_FALSE(log().Contains("Unable")) << log().All();
  for (int frame = 0; frame < 120; ++frame) {
    // Cleared in every frame, so the draw count after the loop is that of the last frame alone,
    // while the counters of the two links add up over all 120.
    gfx().ClearRecords();
    scene->Update(1.0f / 60.0f);
    scene->DrawBelow(1.0f);
    scene->DrawAbove(1.0f);
  }
  // 48 tiles and 8 decals, every one in view; the splash and the islander go through their links.
  EXPECT_EQ(gfx().draws.size(), 56u);
  EXPECT_EQ(particles_.systems[0]->renders, 120);
  EXPECT_EQ(bipeds_.renders, 120);
  ASSERT_TRUE(scene->Save("beach_out.lua"));
  BGScene copy;
  ASSERT_TRUE(copy.Load("beach_out.lua"));
  EXPECT_EQ(copy.Below.size() + copy.Above.size(), 10u);
}

}  // namespace
}  // namespace scene_test
