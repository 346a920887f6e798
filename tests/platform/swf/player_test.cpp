// The SWF player against movies of our writer and the sample movies: timelines, shapes,
// bitmaps, actions, sounds, and bad files that must give no movie.
#include "platform/swf/player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "tests/platform/swf/recording_handlers.h"
#include "tools/swfgen/sample_movies.h"
#include "tools/swfgen/swf_writer.h"

namespace {

using namespace swfgen;
using swf_test::RecordingRender;
using swf_test::RecordingSound;

// Reads in binary so no byte is translated. A sample that cannot be opened gives an empty result,
// which the player refuses, so a missing file shows up as a failed load in the test that asked for
// it.
Bytes ReadSample(const std::string& name) {
  std::ifstream in(std::string(VELANDRA_SWF_DIR) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Appends b to the end of to. The two must be different objects, because inserting a vector's own
// range into itself is undefined.
void Add(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }

// Sizes are in the movie's own units, twentieths of a pixel, so a 400 by 400 shape covers 20 by 20
// pixels.
Bytes RectShape(int id, int32_t w, int32_t h, Color c) {
  ShapeSpec s;
  s.id = id;
  s.fill = c;
  s.edges = RectEdges(w, h);
  return DefineShape(s);
}

// Depth comes first and the character id second. Both are int, so swapped arguments would compile
// and place the wrong character.
Bytes PlaceTag(int depth, int id) {
  Place p;
  p.depth = depth;
  p.characterId = id;
  return PlaceObject2(p);
}

// The handlers and callbacks are global to the player library, so each test installs its own
// recorders and takes them away again. A root held in a local of the test body dies before
// TearDown, while the recorders are still installed; that is how a sound's deletion gets recorded.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    swf::SetRenderHandler(&render);
    swf::SetSoundHandler(&sound);
    // Errors and plain messages go to separate lists, so a test can demand that no error came
    // while still reading the notes about skipped characters.
    swf::RegisterLogCallback([this](bool error, const char* m) { (error ? errors : messages).push_back(m); });
    // Command and argument are joined with a bar: command hello with argument world is kept as
    // "hello|world".
    swf::RegisterFsCommandCallback(
        [this](swf::Root*, const char* c, const char* a) { commands.push_back(std::string(c) + "|" + a); });
  }
  // The handlers are members of this object and the callbacks capture this, so all four must be
  // cleared before the fixture is destroyed; otherwise the library would keep pointers into a dead
  // test.
  void TearDown() override {
    swf::SetRenderHandler(nullptr);
    swf::SetSoundHandler(nullptr);
    swf::RegisterLogCallback(nullptr);
    swf::RegisterFsCommandCallback(nullptr);
  }
  std::shared_ptr<swf::Root> Load(const Bytes& b) { return player.LoadMemory(b.data(), b.size(), "test"); }
  // Sets the viewport before displaying, then returns a copy of the draws. A result kept by a test
  // therefore stays as it was when a later Show records the next picture.
  std::vector<swf_test::Draw> Show(swf::Root& root) {
    root.SetDisplayViewport(0, 0, 100, 100);
    root.Display();
    return render.draws;
  }

  swf::Player player;
  RecordingRender render;
  RecordingSound sound;
  std::vector<std::string> errors, messages, commands;
};

// Compares the player's colour type with the writer's, all four channels exactly.
bool Same(swf::Rgba a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

TEST_F(PlayerTest, SampleMoviesLoadPlainAndCompressed) {
  auto shapes = Load(ReadSample("shapes.swf"));
  ASSERT_TRUE(shapes);
  EXPECT_EQ(shapes->GetRootMovie()->GetFrameCount(), 3);
  EXPECT_FLOAT_EQ(shapes->GetRootMovie()->GetFrameRate(), 10.0f);
  auto bitmap = Load(ReadSample("bitmap.swf"));
  ASSERT_TRUE(bitmap) << (errors.empty() ? "" : errors.back());
  EXPECT_EQ(bitmap->GetRootMovie()->GetFrameCount(), 1);
  // The same tags packed both ways give the same movie.
  Bytes tags = RectShape(1, 400, 400, {1, 2, 3, 255});
  Add(tags, PlaceTag(1, 1));
  Add(tags, ShowFrame());
  // The flag decides whether the movie's body is compressed; the tags are the same bytes in both
  // rounds.
  for (bool packed : {false, true}) {
    auto root = Load(Movie(2000, 2000, 12, 1, tags, packed));
    ASSERT_TRUE(root) << packed;
    ASSERT_EQ(Show(*root).size(), 1u);
    EXPECT_DOUBLE_EQ(render.draws[0].Area(), 400.0 * 400.0);
  }
  EXPECT_TRUE(errors.empty());
}

// Checks tessellation by total area, which does not depend on how the shape is cut into triangles,
// only on covering it once without gaps or overlaps.
TEST_F(PlayerTest, ShapesTessellateToTheirArea) {
  struct Case {
    const char* name;
    std::vector<Edge> edges;
    double area;
    // A fraction of the area. The circle may be off by 3 percent because flat triangles only
    // approximate its curves.
    double tolerance;
  };
  const double pi = std::acos(-1.0);
  // The triangle's edges are steps from the point before: 800 right, then 400 back and 600 along
  // y, then 400 back and 600 the other way, which closes the outline. Its base of 800 and height
  // of 600 give 240000.
  const Case cases[] = {
      {"rectangle", RectEdges(1000, 500), 500000.0, 0.0},
      {"circle of curves", CircleEdges(500), pi * 500 * 500, 0.03},
      {"triangle", {{false, 0, 0, 800, 0}, {false, 0, 0, -400, 600}, {false, 0, 0, -400, -600}}, 240000.0, 0.0},
  };
  for (const Case& c : cases) {
    ShapeSpec s;
    s.id = 1;
    s.edges = c.edges;
    // Moving the outline does not change its area, so the expected numbers hold at any position.
    s.x = 1000;
    s.y = 1000;
    Bytes tags = DefineShape(s);
    Add(tags, PlaceTag(1, 1));
    Add(tags, ShowFrame());
    auto root = Load(Movie(4000, 4000, 12, 1, tags, false));
    ASSERT_TRUE(root) << c.name;
    const auto draws = Show(*root);
    ASSERT_EQ(draws.size(), 1u) << c.name;
    // The extra 1.0 leaves room for rounding where the tolerance is zero. For the circle, about
    // 785398 in area, the allowed difference is about 23563.
    EXPECT_NEAR(draws[0].Area(), c.area, c.area * c.tolerance + 1.0) << c.name;
  }
}

TEST_F(PlayerTest, DisplayListFollowsTheFramesOfTheShapesSample) {
  auto root = Load(ReadSample("shapes.swf"));
  ASSERT_TRUE(root);
  auto draws = Show(*root);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_TRUE(Same(draws[0].color, kShapesRed));
  EXPECT_TRUE(Same(draws[1].color, kShapesGreen));
  EXPECT_TRUE(render.lineStrips.empty());

  // The sample runs at 10 frames a second, so a tenth of a second is exactly one frame.
  root->Advance(0.1f);
  EXPECT_EQ(root->GetCurrentFrame(), 1);
  draws = Show(*root);
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_TRUE(Same(draws[2].color, kShapesBlue));
  EXPECT_FLOAT_EQ(draws[2].matrix.tx, 1600);
  // The outline first appears in this frame; the frame before was checked to have no line strip.
  EXPECT_EQ(render.lineStrips.size(), 1u);

  root->Advance(0.1f);
  draws = Show(*root);
  ASSERT_EQ(draws.size(), 3u);
  // The recorder keeps the fill colour and the colour transform apart, so the transform has to be
  // applied here to get the colour that would reach the screen.
  const swf::Rgba tinted = draws[2].cxform.Apply(draws[2].color);
  EXPECT_TRUE(Same(tinted, kShapesYellow));
  // The root holds its last frame; the host decides about looping.
  root->Advance(0.1f);
  EXPECT_EQ(root->GetCurrentFrame(), 2);
  // Going back must rebuild the display list of frame 0: two draws again, without the third shape
  // that frame 1 added.
  root->GotoFrame(0);
  EXPECT_EQ(root->GetCurrentFrame(), 0);
  EXPECT_EQ(Show(*root).size(), 2u);
}

TEST_F(PlayerTest, SpriteSampleRunsItsOwnTimelineActionsAndSound) {
  auto root = Load(ReadSample("sprite.swf"));
  ASSERT_TRUE(root);
  // The sound is created and started by loading alone, since frame 0 is entered before any
  // Advance.
  ASSERT_EQ(sound.made.size(), 1u);
  EXPECT_EQ(sound.made[0].format, swf::SoundFormat::Native16);
  EXPECT_EQ(sound.made[0].rate, 22050);
  // 2205 samples of two bytes each, 4410 bytes in all.
  EXPECT_EQ(sound.made[0].data.size(), 2205u * 2);
  EXPECT_EQ(sound.calls, std::vector<std::string>{"play 0"});

  auto draws = Show(*root);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_FLOAT_EQ(draws[0].matrix.tx, 200);
  // The command belongs to frame 1, so nothing may have been sent while the root is still on frame
  // 0.
  EXPECT_TRUE(commands.empty());

  // One frame at 12 frames a second. The steps below use the same length, so each moves the
  // timelines by one frame.
  root->Advance(1.0f / 12);
  EXPECT_EQ(root->GetCurrentFrame(), 1);
  EXPECT_FLOAT_EQ(Show(*root)[0].matrix.tx, 1000);
  EXPECT_EQ(commands, std::vector<std::string>{"hello|world"});

  root->Advance(1.0f / 12);
  EXPECT_EQ(root->GetCurrentFrame(), 2);
  EXPECT_FALSE(root->IsPlaying());
  root->Advance(1.0f / 12);
  EXPECT_EQ(root->GetCurrentFrame(), 2);  // stopped
  // The sprite loops on its own while the root stands still.
  EXPECT_FLOAT_EQ(Show(*root)[0].matrix.tx, 1000);
  // The sprite alternates between tx 200 and 1000. It started at 200, so after one, three and four
  // steps it stands at 1000, 1000 and 200, although the root stopped after the second.
  root->Advance(1.0f / 12);
  EXPECT_FLOAT_EQ(Show(*root)[0].matrix.tx, 200);

  root->GotoFrame(0);
  EXPECT_TRUE(root->GotoLabel("MIDDLE"));
  EXPECT_EQ(root->GetCurrentFrame(), 2);
  // An unknown label is reported by the return value instead of moving the timeline to some
  // default.
  EXPECT_FALSE(root->GotoLabel("nowhere"));
  EXPECT_EQ(sound.calls.back(), "play 0");  // frame 0 again, its sound again
}

TEST_F(PlayerTest, FrameActionsJumpAndEndlessJumpsAreCut) {
  Bytes tags;
  // Frame 0 jumps to "end" while the label is written "End", so the lookup has to ignore case. An
  // action belongs to the frame closed by the next ShowFrame.
  Add(tags, DoAction(ActionGotoLabel("end")));
  Add(tags, ShowFrame());
  Add(tags, ShowFrame());
  Add(tags, FrameLabel("End"));
  Add(tags, DoAction(ActionStop()));
  Add(tags, ShowFrame());
  auto root = Load(Movie(2000, 2000, 12, 3, tags, false));
  ASSERT_TRUE(root);
  // No Advance was needed: the actions of frame 0 run during loading, and the frame jumped to runs
  // its own stop at once.
  EXPECT_EQ(root->GetCurrentFrame(), 2);
  EXPECT_FALSE(root->IsPlaying());

  Bytes loop;
  // Frame numbers in actions count from zero. Frame 0 sends the player to frame 1 and frame 1
  // sends it back, so without a limit the jumps would never end.
  Add(loop, DoAction(ActionGotoFrame(1)));
  Add(loop, ShowFrame());
  Add(loop, DoAction(ActionGotoFrame(0)));
  Add(loop, ShowFrame());
  auto looping = Load(Movie(2000, 2000, 12, 2, loop, false));
  // The endless jump is logged as an error, but the movie itself is not refused.
  ASSERT_TRUE(looping);
  looping->Advance(1.0f);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("keep jumping"), std::string::npos);
}

TEST_F(PlayerTest, BitmapsReachTheHandlerInStraightRgba) {
  auto root = Load(ReadSample("bitmap.swf"));
  ASSERT_TRUE(root);
  // Bitmaps are handed to the handler while loading, so all three exist before the first display.
  EXPECT_EQ(render.bitmapsMade, 3);
  const auto draws = Show(*root);
  ASSERT_EQ(draws.size(), 3u);
  for (const auto& d : draws) EXPECT_TRUE(d.bitmap);
}

// DefineBits keeps its tables apart: a JPEG split into tables and image must decode.
TEST_F(PlayerTest, JpegWithSeparateTablesDecodes) {
  // The 64 pixels fill the 8 by 8 image with one colour.
  const Bytes whole = DefineBitsJpeg2(7, 8, 8, std::vector<uint32_t>(64, 0xFF3366CC), 95);
  // Six bytes of long tag header and two of character id come before the JPEG data.
  const Bytes jpeg(whole.begin() + 8, whole.end());  // long tag header and id
  // Starts after the two-byte start-of-image marker and looks for FF C0, the baseline frame
  // header. What lies before it goes into the tables, and the rest into the image.
  size_t sof = 2;
  while (sof + 1 < jpeg.size() && !(jpeg[sof] == 0xFF && jpeg[sof + 1] == 0xC0)) ++sof;
  ASSERT_LT(sof + 1, jpeg.size());
  Bytes tables(jpeg.begin(), jpeg.begin() + static_cast<long>(sof));
  // The tables become a JPEG stream of their own, so they need their own end-of-image marker.
  tables.insert(tables.end(), {0xFF, 0xD9});
  // Character id 7 in little-endian order, then a new start-of-image marker, because the original
  // one stayed with the tables.
  Bytes image = {0x07, 0x00, 0xFF, 0xD8};
  image.insert(image.end(), jpeg.begin() + static_cast<long>(sof), jpeg.end());
  // Tag 8 carries the shared JPEG tables and tag 6 an image that relies on them, so the tables
  // have to come first.
  Bytes tags = Tag(8, tables, true);
  Add(tags, Tag(6, image, true));
  ShapeSpec s;
  s.id = 1;
  s.bitmapId = 7;
  s.edges = RectEdges(160, 160);
  Add(tags, DefineShape(s));
  Add(tags, PlaceTag(1, 1));
  Add(tags, ShowFrame());
  auto root = Load(Movie(2000, 2000, 12, 1, tags, false));
  ASSERT_TRUE(root) << (errors.empty() ? "" : errors.back());
  ASSERT_EQ(render.bitmapsMade, 1);
}

TEST_F(PlayerTest, SoundsBelongToTheHandlerThatMadeThem) {
  {
    auto root = Load(ReadSample("sprite.swf"));
    ASSERT_TRUE(root);
  }
  // Leaving the block destroyed the last owner of the movie, and that must release the sound
  // through its handler.
  EXPECT_EQ(sound.calls.back(), "delete 0");
  sound.calls.clear();
  auto root = Load(ReadSample("sprite.swf"));
  ASSERT_TRUE(root);
  RecordingSound other;
  swf::SetSoundHandler(&other);
  root->GotoFrame(1);
  root->GotoFrame(0);  // would start the sound: not through a handler it does not belong to
  root.reset();
  // The recorder numbers sounds on from the first load, so this one is 1. Neither a second start
  // nor a deletion may appear, because another handler was installed by then.
  EXPECT_EQ(sound.calls, std::vector<std::string>{"play 1"});
  EXPECT_TRUE(other.calls.empty());
}

// Builds a chain in which each sprite places the character defined just before it: sprite 2 places
// shape 1, sprite 3 places sprite 2, and so on up to sprite depth + 1. Nothing places the
// outermost one on the root, so the depth has to be judged from the definitions.
Bytes Nested(int depth) {
  Bytes tags = RectShape(1, 100, 100, {});
  for (int i = 0; i < depth; ++i) Add(tags, DefineSprite(2 + i, 1, PlaceTag(1, 1 + i) + ShowFrame()));
  return tags;
}

TEST_F(PlayerTest, BadFilesGiveALogLineAndNoMovie) {
  const Bytes good = ReadSample("shapes.swf");
  ASSERT_GT(good.size(), 40u);
  Bytes truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  // The first two bytes read as 0x00BF: tag code 2 in the upper ten bits, and 63 in the lower six,
  // which means that a 32-bit length follows. That length is 0x7FFFFFFF.
  const Bytes lyingTag = {0xBF, 0x00, 0xFF, 0xFF, 0xFF, 0x7F};  // a shape claiming 2 GB
  // Sprite 2 with one frame, whose only inner tag has a long header claiming 16 bytes although the
  // sprite's body ends right after it.
  Bytes lyingSprite = Tag(39, Bytes{2, 0, 1, 0, 0x7F, 0x00, 0x10, 0x00, 0x00, 0x00}, true);
  Bytes packedGarbage = {'C', 'W', 'S', 8, 100, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  Bytes hugeLength = {'F', 'W', 'S', 8, 0xFF, 0xFF, 0xFF, 0x7F};
  Bytes packedHugeLength = Movie(2000, 2000, 12, 1, lyingTag, true);
  // Byte 7 is the top byte of the little-endian length in the header, which stays uncompressed.
  // The movie now claims over 2 billion bytes, and the lying tag sits inside the packed part.
  packedHugeLength[7] = 0x7F;
  Bytes selfPlacing = DefineSprite(5, 1, PlaceTag(1, 5) + ShowFrame());
  std::vector<Edge> many;
  // The edges go one unit left and one right in turn, so the outline ends where it began and only
  // the number of edges is unusual.
  for (int i = 0; i < 250000; ++i) many.push_back({false, 0, 0, (i % 2) ? 1 : -1, 0});
  ShapeSpec huge;
  huge.id = 1;
  huge.edges = many;
  // Width and height are 0xEA60, which is 60000, and the pixel data is an empty zlib stream. At
  // four bytes a pixel the picture would need 14.4 GB, so the size must be refused before the
  // memory is taken.
  Bytes hugeBitmap = Tag(20, Bytes{1, 0, 5, 0x60, 0xEA, 0x60, 0xEA, 0x78, 0x9C, 0x03, 0x00}, true);
  // Shape 1 with bounds packed into two bytes (five bits saying one bit per side, then four zero
  // bits), followed by one fill style of type 0x99.
  Bytes badFill = Tag(2, Bytes{1, 0, 0x08, 0x00, 1, 0x99, 0, 0}, false);
  // Four bytes a removal, some two hundred held for each once read: 64 MB of them filled 3 GB.
  const auto removals = [](size_t count) {
    const Bytes one = RemoveObject2(1);
    Bytes tags;
    tags.reserve(one.size() * count);
    for (size_t i = 0; i < count; ++i) tags.insert(tags.end(), one.begin(), one.end());
    return tags;
  };
  Bytes manySprites;
  Bytes frames;
  for (int i = 0; i < 16000; ++i) Add(frames, ShowFrame());
  // 70 times 16000 makes 1,120,000 frames, spread over many definitions so that no single sprite
  // holds them all.
  for (int id = 1; id <= 70; ++id) Add(manySprites, DefineSprite(id, 16000, frames));

  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {
      {"empty", {}},
      {"not a movie", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
      {"cut in half", truncated},
      {"tag longer than the file", Movie(2000, 2000, 12, 1, lyingTag, false)},
      {"sprite body longer than its tag", Movie(2000, 2000, 12, 1, lyingSprite, false)},
      {"compressed garbage", packedGarbage},
      {"absurd declared length", hugeLength},
      {"compressed, absurd declared length, lying tag", packedHugeLength},
      {"sprite placing itself", Movie(2000, 2000, 12, 1, selfPlacing, false)},
      {"sprites nested too deep", Movie(2000, 2000, 12, 1, Nested(40), false)},
      {"shape with too many edges", Movie(2000, 2000, 12, 1, DefineShape(huge), false)},
      {"bitmap of 60000 x 60000", Movie(2000, 2000, 12, 1, hugeBitmap, false)},
      {"unknown fill style", Movie(2000, 2000, 12, 1, badFill, false)},
      {"a frame of 1.1 million removals", Movie(2000, 2000, 12, 1, removals(1100000), true)},
      {"70 sprites of 16000 frames", Movie(2000, 2000, 12, 1, manySprites, true)},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so the check below counts only the lines of this file.
    errors.clear();

    EXPECT_FALSE(Load(c.file)) << c.name;
    // Exactly one line: a refusal must not be silent, and must not be reported again at each level
    // it passes through.
    EXPECT_EQ(errors.size(), 1u) << c.name;
  }
  // Sprites nested to the limit still play, and so does a movie of many control tags below the bound.
  EXPECT_TRUE(Load(Movie(2000, 2000, 12, 1, Nested(20), false)));
  // 200000 removals against the 1.1 million refused above, so a movie with merely many tags is not
  // turned away.
  EXPECT_TRUE(Load(Movie(2000, 2000, 12, 1, removals(200000), true)));
}

TEST_F(PlayerTest, UnknownTagsAreSkippedByTheirLength) {
  // Tag codes have ten bits; 777 is below 1024, so the mask leaves it as it is. The long header
  // form is asked for here, while the next tag leaves that flag at its default.
  Bytes tags = Tag(777 & 0x3FF, Bytes(100, 0xAB), true);
  Add(tags, Tag(88, Bytes(5, 0xCD)));
  Add(tags, RectShape(1, 400, 400, {9, 9, 9, 255}));
  Add(tags, PlaceTag(1, 1));
  Add(tags, ShowFrame());
  auto root = Load(Movie(2000, 2000, 12, 1, tags, false));
  ASSERT_TRUE(root);
  EXPECT_EQ(Show(*root).size(), 1u);
}

// Characters the player does not draw are skipped where placed, each with a line in the log; the
// rest of the movie plays. One still never defined refuses the movie.
TEST_F(PlayerTest, PlacedCharactersThatAreNotDrawnAreSkipped) {
  struct Undrawn {
    int code;
    const char* kind;
  };
  // Each tag code is paired with the word the log line must use for it. Several codes share a word
  // because the format has more than one version of that tag.
  const Undrawn undrawn[] = {{37, "text field"},  {7, "button"},        {34, "button"}, {46, "morph shape"},
                             {84, "morph shape"}, {60, "video stream"}, {11, "text"},   {33, "text"}};
  Bytes tags = RectShape(1, 400, 400, {9, 9, 9, 255});
  Add(tags, RectShape(2, 200, 200, {200, 9, 9, 255}));
  for (size_t i = 0; i < std::size(undrawn); ++i) {
    const int id = 10 + static_cast<int>(i);
    // The body is the id in two bytes and then filler, so only the id can be relied on when the
    // tag is read.
    Add(tags, Tag(undrawn[i].code, Bytes{static_cast<uint8_t>(id), 0, 1, 2, 3, 4}));
    Add(tags, PlaceTag(10 + static_cast<int>(i), id));
  }
  Add(tags, PlaceTag(1, 1));
  Add(tags, PlaceTag(2, 2));
  Add(tags, ShowFrame());
  // A skipped character put in place of a drawn one still takes that one away.
  Place replace;
  replace.depth = 2;
  replace.characterId = 10;
  // A move that also names a character replaces what is at that depth, here the second shape.
  replace.move = true;
  Add(tags, PlaceObject2(replace));
  Place moveSkipped;
  moveSkipped.depth = 11;
  moveSkipped.move = true;
  // Depths 11 and 12 hold skipped characters. Moving the one and removing the other must pass
  // without an error, as if they were on the display list.
  Add(tags, PlaceObject2(moveSkipped));
  Add(tags, RemoveObject2(12));
  Add(tags, ShowFrame());
  auto root = Load(Movie(2000, 2000, 12, 2, tags, false));
  ASSERT_TRUE(root);
  EXPECT_TRUE(errors.empty());
  // Eight lines for the placements in frame 0 and one more for the replacement in frame 1. The
  // first eight come in the order of placement, which the loop below relies on.
  ASSERT_EQ(messages.size(), std::size(undrawn) + 1);
  for (size_t i = 0; i < std::size(undrawn); ++i) {
    EXPECT_NE(messages[i].find("character " + std::to_string(10 + i) + " is a " + undrawn[i].kind + ","),
              std::string::npos)
        << messages[i];
  }
  EXPECT_EQ(Show(*root).size(), 2u);
  render.draws.clear();
  root->Advance(0.1f);
  ASSERT_EQ(root->GetCurrentFrame(), 1);
  const auto draws = Show(*root);
  ASSERT_EQ(draws.size(), 1u);
  // Only the first shape is left; the second was replaced by a character that draws nothing.
  EXPECT_TRUE(Same(draws[0].color, {9, 9, 9, 255}));

  errors.clear();
  Bytes never = RectShape(1, 400, 400, {9, 9, 9, 255});
  Add(never, PlaceTag(1, 99));
  Add(never, ShowFrame());
  EXPECT_FALSE(Load(Movie(2000, 2000, 12, 1, never, false)));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("character 99 is placed before it is defined"), std::string::npos);
}

TEST_F(PlayerTest, MissingFileGivesALogLine) {
  EXPECT_FALSE(player.LoadFile("/nonexistent/movie.swf"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("cannot open"), std::string::npos);
}

}  // namespace

namespace {

// Files of another writer: bitmaps defined after their shape and redefined each frame, and
// a header whose length is a placeholder.
TEST_F(PlayerTest, MoviesWrittenByFfmpegPlay) {
  const std::string dir = std::string(VELANDRA_SOURCE_DIR) + "/tests/platform/swf/fixtures/";
  auto video = player.LoadFile((dir + "ffmpeg_mjpeg.swf").c_str());
  ASSERT_TRUE(video) << (errors.empty() ? "" : errors.back());
  EXPECT_EQ(video->GetRootMovie()->GetFrameCount(), 3);
  // One bitmap for each of the three frames, already made by loading, while a single display draws
  // only one.
  EXPECT_EQ(render.bitmapsMade, 3);
  const auto draws = Show(*video);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_TRUE(draws[0].bitmap);

  auto audio = player.LoadFile((dir + "ffmpeg_mp3.swf").c_str());
  ASSERT_TRUE(audio) << (errors.empty() ? "" : errors.back());
  // The video made no sound, so the only entry is the one from this file.
  ASSERT_EQ(sound.made.size(), 1u);
  EXPECT_EQ(sound.made[0].format, swf::SoundFormat::Mp3);
  EXPECT_EQ(sound.made[0].rate, 22050);
  // MPEG audio frames start with eleven set bits.
  ASSERT_GE(sound.made[0].data.size(), 2u);
  EXPECT_EQ(sound.made[0].data[0], 0xFF);
  // The first byte gives eight of the set bits, and the mask 0xE0 checks the other three.
  EXPECT_EQ(sound.made[0].data[1] & 0xE0, 0xE0);
}

}  // namespace
